// faults: per-name call counters checked against the settings' fault list.
#include "runtime/faults.h"

#include <string>
#include <unordered_map>

#include "runtime/runtime_state.h"
#include "runtime/settings.h"

namespace tw::faults {
namespace {
std::unordered_map<std::string, uint32_t>& Counts() { return runtime::State().faultCalls; }
}  // namespace

bool ShouldFail(std::string_view operation) {
  const auto& faults = settings::Get().faults;
  if (faults.empty()) return false;
  uint32_t call = ++Counts()[std::string(operation)];
  for (const auto& fault : faults)
    if (fault.name == operation && (fault.nth == 0 || fault.nth == call)) return true;
  return false;
}

void Reset() { Counts().clear(); }

}  // namespace tw::faults
