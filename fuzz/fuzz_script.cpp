// Arbitrary bytes as an input script: the parser accepts or rejects them with a message, never
// crashes, and never expands repeats without bound.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<tw::host::Command> commands;
  std::string error;
  const bool ok =
      tw::host::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size), &commands, &error);
  if (!ok && error.empty()) __builtin_trap();  // a rejected script always says why
  return 0;
}
