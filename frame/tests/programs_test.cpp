// The frame as every program shows it: start-up without a device, atlas_font's depth-buffer
// fallback, the keys each row binds, and the frames each row draws on WM_PAINT.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/support/program_run.h"

namespace {

using tw::testing::CountLines;
using tw::testing::RunProgram;
using tw::testing::RunResult;

bool Built(const std::string& program) {
  struct stat st;
  return stat((tw::testing::BinDir() + "/" + program).c_str(), &st) == 0;
}

#define REQUIRE_PROGRAM(p) \
  if (!Built(p)) GTEST_SKIP() << p << " is not built"

TEST(Frame, WithoutADeviceNoProgramShowsItsWindow) {
  struct Case {
    const char* program;
    const char* fault;
  } cases[] = {
      {"atlas_font", "Direct3DCreate9"},   {"atlas_font", "CreateDevice"},
      {"fontobj_basic", "CreateDevice"},   {"dib_text_sprite", "CreateDevice"},
      {"quad_indexed_basic", "Direct3DCreate9"}, {"gdi_text_backbuffer", "CreateDevice"},
  };
  for (const Case& c : cases) {
    if (!Built(c.program)) continue;
    SCOPED_TRACE(std::string(c.program) + " " + c.fault);
    RunResult run = RunProgram(c.program, "wait 100; move 50 50; wait 100", {std::string("TEXTWAYS_FAIL=") + c.fault});
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_EQ(CountLines(run.trace, "ShowWindow("), 0);
    EXPECT_EQ(CountLines(run.trace, " WndProc(WM_PAINT"), 0);
    EXPECT_EQ(CountLines(run.trace, "UnregisterClass"), 1);
    ASSERT_FALSE(run.trace.empty());
  }
}

TEST(Frame, AtlasFontFallsBackToASixteenBitDepthBuffer) {
  REQUIRE_PROGRAM("atlas_font");
  RunResult run = RunProgram("atlas_font", "wait 100", {"TEXTWAYS_FAIL=CreateDevice:D24S8"});
  EXPECT_EQ(run.exitCode, 0) << run.errorText;
  EXPECT_EQ(CountLines(run.trace, "CreateDevice("), 2);
  EXPECT_EQ(CountLines(run.trace, "depth 80"), 1);
  EXPECT_EQ(CountLines(run.trace, "ShowWindow("), 1);

  // Neither depth format: the Direct3D object is released before the program ends.
  RunResult none = RunProgram("atlas_font", "wait 100", {"TEXTWAYS_FAIL=CreateDevice"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(CountLines(none.trace, "CreateDevice("), 2);
  EXPECT_EQ(CountLines(none.trace, "IDirect3D9::Release("), 1);
  EXPECT_EQ(CountLines(none.trace, "ShowWindow("), 0);
}

TEST(Frame, EscClosesOnlyWhereBound) {
  struct Case {
    const char* program;
    bool bound;
  } cases[] = {
      {"atlas_font", true},      {"dib_text_sprite", true}, {"quad_text_fitted", true},
      {"gdi_text_colorkey", true}, {"fontobj_basic", false}, {"fontobj_styles", false},
      {"gdi_text_basic", false},
  };
  for (const Case& c : cases) {
    if (!Built(c.program)) continue;
    SCOPED_TRACE(c.program);
    RunResult run = RunProgram(c.program, "wait 100; key Esc; wait 100");
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_EQ(CountLines(run.trace, "DestroyWindow("), c.bound ? 1 : 0);
    // Closed by Esc or, at the end of the script, by the system's close command: released either way.
    EXPECT_EQ(CountLines(run.trace, "IDirect3DDevice9::Release("), 1);
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back(), "exit live-gdi=0 live-com=0");
  }
}

TEST(Frame, PaintDrawsAFrameWhereTheRowSaysSo) {
  struct Case {
    const char* program;
    bool presentsOnPaint;
  } cases[] = {
      {"fontobj_basic", true},        // Render, then validate
      {"atlas_font", true},
      {"quad_indexed_basic", false},  // gated: no time since the gate's first call, an infinite rate
      {"dib_text_sprite", false},     // validate only
  };
  for (const Case& c : cases) {
    if (!Built(c.program)) continue;
    SCOPED_TRACE(c.program);
    // No time passes and no input arrives: only the paint of UpdateWindow can draw.
    RunResult run = RunProgram(c.program, "");
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    // A message's line follows those of the calls made while handling it.
    int presentsUpToFirstPaint = 0;
    for (const std::string& line : run.trace) {
      if (line.find(" WndProc(WM_PAINT") != std::string::npos) break;
      presentsUpToFirstPaint += line.find("IDirect3DDevice9::Present(") != std::string::npos;
    }
    EXPECT_EQ(presentsUpToFirstPaint, c.presentsOnPaint ? 1 : 0);
  }
}

}  // namespace
