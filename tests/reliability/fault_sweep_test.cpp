// Every program under every fault that touches it: each operation it calls failing on every call,
// and on its second and last call where it makes more than one; then device limits. A program must
// exit 0, without a crash or a sanitizer report, and keep its window hidden when its device cannot
// be made.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/reliability/program_list.h"
#include "tests/support/program_run.h"

namespace {

using tw::test::RunProgram;

const char* const kScript = "wait 50; move 100 100; wait 50; invalidate; wait 50; move 120 100; wait 50";

// Trace names of the operations that TEXTWAYS_FAIL can fail, and the fault names.
const std::map<std::string, std::string>& FaultOperations() {
  static const std::map<std::string, std::string> ops = {
      {"Direct3DCreate9", "Direct3DCreate9"},
      {"IDirect3D9::CreateDevice", "CreateDevice"},
      {"IDirect3DDevice9::CreateTexture", "CreateTexture"},
      {"IDirect3DDevice9::CreateVertexBuffer", "CreateVertexBuffer"},
      {"IDirect3DDevice9::CreateIndexBuffer", "CreateIndexBuffer"},
      {"IDirect3DVertexBuffer9::Lock", "Lock"},
      {"IDirect3DIndexBuffer9::Lock", "Lock"},
      {"IDirect3DTexture9::LockRect", "LockRect"},
      {"IDirect3DDevice9::BeginScene", "BeginScene"},
      {"D3DXCreateSprite", "D3DXCreateSprite"},
      {"D3DXCreateFontA", "D3DXCreateFontA"},
      {"CreateFontW", "CreateFontW"},
      {"CreateDIBSection", "CreateDIBSection"},
  };
  return ops;
}

std::string CallName(const std::string& line) {
  size_t space = line.find(' '), paren = line.find('(');
  if (space == std::string::npos || paren == std::string::npos || paren < space) return "";
  return line.substr(space + 1, paren - space - 1);
}

bool Clean(const tw::test::RunResult& r) {
  return r.exitCode == 0 && r.errorText.find("AddressSanitizer") == std::string::npos &&
         r.errorText.find("LeakSanitizer") == std::string::npos &&
         r.errorText.find("runtime error") == std::string::npos;
}

class FaultSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(FaultSweep, ExitsCleanlyUnderEveryFaultItMeets) {
  const std::string program = GetParam();
  tw::test::RunResult plain = RunProgram(program, kScript);
  ASSERT_TRUE(Clean(plain)) << plain.errorText;

  std::map<std::string, int> calls;  // fault name -> calls made in a plain run
  for (const std::string& line : plain.trace) {
    auto it = FaultOperations().find(CallName(line));
    if (it != FaultOperations().end()) ++calls[it->second];
    if (line.find("CreateDevice") != std::string::npos && line.find("75") != std::string::npos &&
        CallName(line) == "IDirect3D9::CreateDevice")
      ++calls["CreateDevice:D24S8"];
  }
  ASSERT_FALSE(calls.empty()) << "no fault-able operation in the trace";

  int tried = 0;
  for (const auto& [fault, count] : calls) {
    std::vector<std::string> specs = {fault};
    if (count > 1) {
      specs.push_back(fault + "@2");
      if (count > 2) specs.push_back(fault + "@" + std::to_string(count));
    }
    for (const std::string& spec : specs) {
      SCOPED_TRACE(spec);
      tw::test::RunResult r = RunProgram(program, kScript, {"TEXTWAYS_FAIL=" + spec});
      ++tried;
      EXPECT_TRUE(Clean(r)) << "exit " << r.exitCode << "\n" << r.errorText;
      const bool noDevice = spec == "Direct3DCreate9" || spec == "CreateDevice";
      if (noDevice) {
        EXPECT_EQ(tw::test::CountLines(r.trace, " ShowWindow("), 0) << "the window must stay hidden";
      }
    }
  }
  for (const char* caps : {"MaxTextureWidth=512,MaxTextureHeight=512", "HWTnL=0", "D24S8=0", "HAL=0"}) {
    SCOPED_TRACE(caps);
    tw::test::RunResult r = RunProgram(program, kScript, {std::string("TEXTWAYS_CAPS=") + caps});
    ++tried;
    EXPECT_TRUE(Clean(r)) << "exit " << r.exitCode << "\n" << r.errorText;
    if (std::string(caps) == "HAL=0") {
      EXPECT_EQ(tw::test::CountLines(r.trace, " ShowWindow("), 0) << "no HAL device: never shown";
    }
  }
  RecordProperty("faults_tried", tried);
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, FaultSweep, ::testing::ValuesIn(tw::test::AllPrograms()),
                         [](const auto& info) { return info.param; });

}  // namespace
