// The trace's open calls: only a call the program made writes its line, when it ends; calls inside
// it are silent unless a callback makes them the program's again; nothing is written with the trace
// off, and a call still knows whether it is outermost.
#include "runtime/trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/platform_reset.h"

namespace tw::test {

namespace {

class TraceCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Reset();
    path_ = (std::filesystem::temp_directory_path() / ("textways-trace-" + std::to_string(getpid()))).string();
  }
  void TearDown() override {
    trace::Open("");
    std::remove(path_.c_str());
    platform::Reset();
  }

  // The lines written, each call's without its clock column.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line.rfind("exit ", 0) == 0 ? line : line.substr(line.find(' ') + 1));
    return lines;
  }

  std::string path_;
};

TEST_F(TraceCalls, OnlyTheProgramsCallsWriteTheirLines) {
  ASSERT_TRUE(trace::Open(path_));
  EXPECT_TRUE(trace::InProgramCall());
  for (int round = 0; round < 2; ++round) {  // the depth is back where it was after each round
    trace::Call outer("Outer");
    EXPECT_TRUE(outer.Writes());
    EXPECT_TRUE(outer.Outermost());
    outer.Arg(int64_t(round)).Arg("\"x\"");
    EXPECT_TRUE(trace::InProgramCall());
    {
      trace::Call nested("Nested");
      nested.Arg(int64_t(7));
      EXPECT_FALSE(nested.Writes());
      EXPECT_FALSE(nested.Outermost());
      EXPECT_FALSE(trace::InProgramCall());
      {
        trace::Call deeper("Deeper");
        EXPECT_FALSE(deeper.Writes());
        trace::NoteOnCall("note=1");  // goes to the call that writes, past the silent ones
        {
          trace::Callback programCode;
          trace::Call inCallback("InCallback");
          EXPECT_TRUE(inCallback.Writes());
          EXPECT_TRUE(inCallback.Outermost());
          inCallback.Result(3);
        }
        trace::Call afterCallback("AfterCallback");
        EXPECT_FALSE(afterCallback.Writes());
      }
      nested.Result(1);
    }
    outer.Out("out=2");
    outer.Result(5);
  }
  trace::NoteOnCall("nowhere=1");  // no call is open: the note has nowhere to go
  EXPECT_TRUE(trace::Close());
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "InCallback() -> 3",
                         "Outer(0, \"x\") -> 5 note=1 out=2",
                         "InCallback() -> 3",
                         "Outer(1, \"x\") -> 5 note=1 out=2",
                         "exit live-gdi=0 live-com=0",
                     }));
}

TEST_F(TraceCalls, NothingIsWrittenWithTheTraceOffOrClosedDuringACall) {
  {
    trace::Call off("Off");
    EXPECT_FALSE(off.Writes());
    EXPECT_TRUE(off.Outermost());
    trace::Call nested("Nested");
    EXPECT_FALSE(nested.Outermost());
  }
  ASSERT_TRUE(trace::Open(path_));
  {
    trace::Call closedInside("ClosedInside");
    EXPECT_TRUE(closedInside.Writes());
    EXPECT_TRUE(trace::Close());
  }
  EXPECT_EQ(Lines(), (std::vector<std::string>{"exit live-gdi=0 live-com=0"}));
  trace::Call after("After");
  EXPECT_TRUE(after.Outermost());  // the calls above all closed
}

}  // namespace

}  // namespace tw::test
