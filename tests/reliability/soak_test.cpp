// Each paced program through ten virtual minutes of mouse movement: the GDI and COM objects alive
// after the last frame are those alive after the first, and the program leaves nothing at exit.
#include <gtest/gtest.h>

#include <string>

#include "tests/reliability/program_list.h"
#include "tests/support/program_run.h"

namespace tw::test {

namespace {

struct Live {
  int gdi = -1, com = -1;
};

// The live counts that the trace writes after each dispatched message.
Live LiveOn(const std::string& line) {
  Live live;
  size_t g = line.find("live-gdi="), c = line.find("live-com=");
  if (g != std::string::npos) live.gdi = std::stoi(line.substr(g + 9));
  if (c != std::string::npos) live.com = std::stoi(line.substr(c + 9));
  return live;
}

class Soak : public ::testing::TestWithParam<std::string> {};

TEST_P(Soak, TenVirtualMinutesLeakNothing) {
  // 6,000 moves 100 ms apart: ten minutes of virtual time.
  const std::string script = "wait 100; repeat 3000; move 100 100; wait 100; move 102 101; wait 100; end";
  tw::test::RunResult r = tw::test::RunProgram(GetParam(), script);
  ASSERT_EQ(r.exitCode, 0) << r.errorText;

  // Live counts after each mouse move: the first one follows the first frames.
  Live first, last;
  int frames = 0;
  for (const std::string& line : r.trace) {
    if (line.find(" WndProc(WM_MOUSEMOVE") == std::string::npos) continue;
    Live live = LiveOn(line);
    if (live.gdi < 0) continue;
    if (frames++ == 0) first = live;
    last = live;
  }
  ASSERT_GT(frames, 1000) << "too few mouse moves reached the program";
  EXPECT_EQ(last.gdi, first.gdi);
  EXPECT_EQ(last.com, first.com);
  ASSERT_FALSE(r.trace.empty());
  EXPECT_EQ(r.trace.back(), "exit live-gdi=0 live-com=0");
  RecordProperty("frames", frames);
}

INSTANTIATE_TEST_SUITE_P(PacedPrograms, Soak, ::testing::ValuesIn(tw::test::PacedPrograms()),
                         [](const auto& info) { return info.param; });

}  // namespace

}  // namespace tw::test
