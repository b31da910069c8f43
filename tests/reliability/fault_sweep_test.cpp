// Every program under every fault that touches it. The operations come from the platform's own list
// of fault names and from the program's trace: a plain run shows which of them it calls and how
// often, and then each one fails on every call, and alone on each of its calls (on the first, the
// second, the last and a spread between where there are many); then the platform's large
// allocations one by one (Alloc@K); then device limits. A faulted run
// must reach its fault ("fault injected" on the call's line), exit 0 without a crash or a
// sanitizer report, and keep the window hidden when no device can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "runtime/faults.h"
#include "tests/reliability/program_list.h"
#include "tests/support/program_run.h"

namespace tw::test {

namespace {

using tw::test::RunProgram;

const char* const kScript = "wait 50; move 100 100; wait 50; invalidate; wait 50; move 120 100; wait 50";

// The depth format a CreateDevice line names for each depth variant of the CreateDevice fault.
const std::map<std::string, std::string>& DepthVariants() {
  static const std::map<std::string, std::string> variants = {{"D24S8", "depth 75,"}, {"D16", "depth 80,"}};
  return variants;
}

std::string CallName(const std::string& line) {
  size_t space = line.find(' '), paren = line.find('(');
  if (space == std::string::npos || paren == std::string::npos || paren < space) return "";
  return line.substr(space + 1, paren - space - 1);
}

// True when `line` is a call that the fault `name` counts: the function of that name, or a COM
// method of that name on any interface; a depth variant counts CreateDevice asking for that depth.
bool Counts(const std::string& name, const std::string& line) {
  std::string base = name.substr(0, name.find(':'));
  std::string call = CallName(line);
  bool same = call == base || (call.size() > base.size() + 2 && call.ends_with("::" + base));
  if (!same || base == name) return same;
  auto variant = DepthVariants().find(name.substr(base.size() + 1));
  return variant != DepthVariants().end() && line.find(variant->second) != std::string::npos;
}

// The calls to fail alone out of `count`: all of them up to five, else the first, the second, the
// last and three between.
std::set<int> CallsToFail(int count) {
  if (count <= 5) {
    std::set<int> all;
    for (int k = 1; k <= count; ++k) all.insert(k);
    return all;
  }
  return {1, 2, count / 4, count / 2, 3 * count / 4, count};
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
  ASSERT_EQ(tw::test::CountLines(plain.trace, "fault injected"), 0);

  std::map<std::string, int> calls;  // fault name -> calls made in the plain run
  for (const std::string& name : tw::faults::Names())
    for (const std::string& line : plain.trace)
      if (Counts(name, line)) ++calls[name];
  ASSERT_FALSE(calls.empty()) << "no operation that can fail in the trace";

  int faulted = 0;
  auto run = [&](const std::string& spec, bool every) {
    SCOPED_TRACE(spec);
    tw::test::RunResult r = RunProgram(program, kScript, {"TEXTWAYS_FAIL=" + spec});
    ++faulted;
    EXPECT_TRUE(Clean(r)) << "exit " << r.exitCode << "\n" << r.errorText;
    int injected = tw::test::CountLines(r.trace, "fault injected");
    if (every) {
      EXPECT_GE(injected, 1) << "the fault never struck";
    } else {
      EXPECT_EQ(injected, 1) << "the fault did not strike its call";
    }
    if (every && (spec == "Direct3DCreate9" || spec == "CreateDevice")) {
      EXPECT_EQ(tw::test::CountLines(r.trace, " ShowWindow("), 0) << "the window must stay hidden";
    }
  };
  for (const auto& [name, count] : calls) {
    run(name, true);
    if (count > 1)
      for (int k : CallsToFail(count)) run(name + "@" + std::to_string(k), false);
  }
  // Large allocations do not show in the trace: Alloc@K for K from 1 until one strikes nothing,
  // each call up to the eighth and then every doubling.
  run("Alloc", true);
  int allocations = 0;
  for (int k = 1;; k = k < 8 ? k + 1 : k * 2) {
    tw::test::RunResult probe = RunProgram(program, kScript, {"TEXTWAYS_FAIL=Alloc@" + std::to_string(k)});
    if (tw::test::CountLines(probe.trace, "fault injected") == 0) {
      EXPECT_TRUE(Clean(probe)) << "Alloc@" << k << ": exit " << probe.exitCode << "\n" << probe.errorText;
      break;
    }
    SCOPED_TRACE("Alloc@" + std::to_string(k));
    ++faulted;
    allocations = k;
    EXPECT_TRUE(Clean(probe)) << "exit " << probe.exitCode << "\n" << probe.errorText;
    EXPECT_EQ(tw::test::CountLines(probe.trace, "fault injected"), 1);
  }
  EXPECT_GT(allocations, 0) << "no large allocation struck";
  calls["Alloc"] = allocations;

  for (const char* caps : {"MaxTextureWidth=512,MaxTextureHeight=512", "HWTnL=0", "D24S8=0", "HAL=0"}) {
    SCOPED_TRACE(caps);
    tw::test::RunResult r = RunProgram(program, kScript, {std::string("TEXTWAYS_CAPS=") + caps});
    ++faulted;
    EXPECT_TRUE(Clean(r)) << "exit " << r.exitCode << "\n" << r.errorText;
    if (std::string(caps) == "HAL=0") {
      EXPECT_EQ(tw::test::CountLines(r.trace, " ShowWindow("), 0) << "no HAL device: never shown";
    }
  }
  std::string operations;
  for (const auto& [name, count] : calls) operations += (operations.empty() ? "" : " ") + name + "=" + std::to_string(count);
  RecordProperty("faulted_runs", faulted);
  RecordProperty("operations", operations);
  std::printf("%s: %d faulted runs over %s\n", program.c_str(), faulted, operations.c_str());
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, FaultSweep, ::testing::ValuesIn(tw::test::AllPrograms()),
                         [](const auto& info) { return info.param; });

}  // namespace

}  // namespace tw::test
