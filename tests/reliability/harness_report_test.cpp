// What the harness could not do is reported: a capture or a trace that cannot be written, and script
// commands left when the window closed, end the run with exit code 3 and one stderr line naming what
// failed; the program itself still ends cleanly (its trace, where there is one, is complete).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace tw::test {

namespace {

using tw::test::RunProgram;

// A folder the test process cannot write into: a read-only one, or, for root (whom permissions do
// not stop), a file system that holds no files.
std::string ReadOnlyFolder() {
  if (geteuid() == 0) return "/sys";
  std::string dir = tw::test::TempPath("read-only");
  std::filesystem::create_directories(dir);
  chmod(dir.c_str(), 0555);
  return dir;
}

int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

TEST(HarnessReport, WhatCouldNotBeDoneIsExitThreeWithOneLine) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> env;
    std::string message;  // the stderr line, without its "textways: " prefix
  } cases[] = {
      {"a capture into a missing folder", "wait 20; capture /nonexistent-folder/a.png", {},
       "script line 1: capture '/nonexistent-folder/a.png': cannot open for writing: No such file or directory"},
      {"a capture onto a directory", "wait 20; capture /tmp", {}, "script line 1: capture '/tmp': cannot open for writing: Is a directory"},
      {"a capture onto a full device", "wait 20; capture /dev/full", {},
       "script line 1: capture '/dev/full': cannot write: No space left on device"},
      {"a capture into a read-only folder", "wait 20; capture " + ReadOnlyFolder() + "/a.png", {},
       "script line 1: capture '" + ReadOnlyFolder() + "/a.png': cannot open for writing: "},
      {"two failed captures", "wait 20\ncapture /dev/full\ncapture-window /dev/full", {},
       "script line 2: capture '/dev/full': cannot write: No space left on device (and 1 more problem)"},
      {"a trace onto a full device", "wait 20", {"TEXTWAYS_TRACE=/dev/full"},
       "TEXTWAYS_TRACE: cannot write '/dev/full': No space left on device"},
      {"commands left when the window closed", "wait 20; key Esc; move 5 5; capture a.png; wait 10", {},
       "the window closed with 2 script commands not run, from line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tw::test::RunResult r = RunProgram("gdi_text_font", c.script, c.env);
    EXPECT_EQ(r.exitCode, 3) << r.errorText;
    EXPECT_EQ(Lines(r.errorText), 1) << r.errorText;
    EXPECT_EQ(r.errorText.rfind("textways: " + c.message, 0), 0u) << r.errorText;
    if (c.env.empty()) {
      ASSERT_FALSE(r.trace.empty());
      EXPECT_EQ(r.trace.back(), "exit live-gdi=0 live-com=0");
    }
  }
}

TEST(HarnessReport, WhatCouldBeDoneIsExitZeroAndSilent) {
  const std::string capture = tw::test::TempPath("fine.png");
  struct Case {
    const char* what;
    std::string script;
  } cases[] = {
      {"a capture that is written", "wait 20; capture " + capture},
      {"waits left after the window closed", "wait 20; key Esc; wait 20; wait 5"},
      {"a script played to its end", "wait 20; move 5 5; wait 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tw::test::RunResult r = RunProgram("gdi_text_font", c.script);
    EXPECT_EQ(r.exitCode, 0) << r.errorText;
    EXPECT_EQ(r.errorText, "");
  }
  EXPECT_TRUE(std::filesystem::exists(capture));
}

}  // namespace

}  // namespace tw::test
