// The frame as every program shows it: start-up without a device, atlas_font's depth-buffer
// fallback, the keys each row binds, the frames each row draws on WM_PAINT, the release order of
// Cleanup and the messages that arrive after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace tw::test {

namespace {

using tw::test::CountLines;
using tw::test::Image;
using tw::test::RunProgram;
using tw::test::RunResult;

// The call names ("IDirect3DTexture9::Release", "DeleteDC") that the program made while its window
// procedure handled the first `message`: a message's WndProc line follows the lines of its calls,
// and the line before those is the previous message's (or the loop's own calls).
std::vector<std::string> CallsWhileHandling(const std::vector<std::string>& trace, const std::string& message) {
  const std::string wndProc = " WndProc(" + message + ",";
  size_t end = 0;
  while (end < trace.size() && trace[end].find(wndProc) == std::string::npos) ++end;
  size_t begin = end;
  while (begin > 0 && trace[begin - 1].find(" WndProc(") == std::string::npos &&
         trace[begin - 1].find(" TranslateMessage(") == std::string::npos)
    --begin;
  std::vector<std::string> names;
  for (size_t i = begin; i < end && end < trace.size(); ++i) {
    size_t start = trace[i].find(' ') + 1, paren = trace[i].find('(', start);
    names.push_back(trace[i].substr(start, paren - start));
  }
  return names;
}

// Lines after the first one containing `marker`.
std::vector<std::string> LinesAfter(const std::vector<std::string>& trace, const std::string& marker) {
  size_t i = 0;
  while (i < trace.size() && trace[i].find(marker) == std::string::npos) ++i;
  return i < trace.size() ? std::vector<std::string>(trace.begin() + i + 1, trace.end())
                          : std::vector<std::string>{};
}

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

TEST(Frame, CleanupReleasesTheDemoThenTheDeviceThenTheObject) {
  const std::vector<std::string> surface = {"IDirect3DTexture9::Release", "SelectObject", "SelectObject",
                                            "DeleteObject", "DeleteObject", "DeleteDC"};
  const std::vector<std::string> buffers = {"IDirect3DIndexBuffer9::Release", "IDirect3DVertexBuffer9::Release"};
  const std::vector<std::string> device = {"IDirect3DDevice9::Release", "IDirect3D9::Release", "PostQuitMessage"};
  auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  struct Case {
    const char* program;
    std::vector<std::string> releases;
  } cases[] = {
      {"quad_indexed_basic", join({buffers, device})},
      {"quad_text_textout", join({buffers, surface, device})},
      {"quad_text_fitted", join({buffers, surface, device})},
      {"glyph_quads_row", join({buffers, surface, device})},
      {"glyph_quads_two_lines", join({buffers, surface, device})},
      {"glyph_quads_grid", join({buffers, surface, device})},
      {"atlas_font", join({{"IDirect3DVertexBuffer9::Release", "IDirect3DStateBlock9::Release",
                            "IDirect3DStateBlock9::Release", "IDirect3DTexture9::Release"},
                           device})},
      {"gdi_text_basic", device},
      {"gdi_text_backbuffer", device},
      {"gdi_text_colorkey", device},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Frames have run (and the glyph programs have replaced their placeholder texture) before the close.
    RunResult run = RunProgram(c.program, "wait 100; move 60 60; wait 100; move 61 60; wait 100; move 62 60; close");
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_EQ(CallsWhileHandling(run.trace, "WM_DESTROY"), c.releases);
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back(), "exit live-gdi=0 live-com=0");
  }
}

TEST(Frame, MessagesAfterCleanupTouchNoDeviceObject) {
  struct Case {
    const char* program;
    bool ticked;  // the pacer sees messages without a device; a gated Render tests the device first
  } cases[] = {{"quad_text_fitted", false}, {"glyph_quads_grid", false}, {"dib_text_sprite", true},
               {"gdi_text_backbuffer", true}, {"gdi_text_colorkey", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    RunResult run = RunProgram(c.program, "wait 100; move 60 60; wait 100; move 61 60; wait 100; key Esc");
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    std::vector<std::string> late = LinesAfter(run.trace, "IDirect3DDevice9::Release(");
    ASSERT_GT(CountLines(late, " WndProc(WM_NCDESTROY"), 0);  // a message did arrive after Cleanup
    EXPECT_EQ(CountLines(late, "IDirect3DDevice9::"), 0);
    EXPECT_EQ(CountLines(late, "IDirect3DTexture9::"), 0);
    EXPECT_EQ(CountLines(late, "IDirect3DVertexBuffer9::"), 0);
    EXPECT_EQ(CountLines(late, "timeGetTime("), c.ticked ? CountLines(late, " WndProc(WM_NCDESTROY") : 0);
  }
}

TEST(Frame, KeysARowDoesNotBindDoNothing) {
  struct Case {
    const char* program;
    const char* key;
  } cases[] = {{"quad_indexed_basic", "Space"}, {"glyph_quads_row", "Space"}, {"atlas_font", "F1"},
               {"atlas_font", "Space"},         {"gdi_text_basic", "F1"},   {"gdi_text_basic", "Space"},
               {"gdi_text_colorkey", "F1"},     {"gdi_text_colorkey", "Space"}, {"dib_text_sprite", "Space"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.key);
    RunResult run = RunProgram(c.program, std::string("wait 100; move 60 60; wait 100; key ") + c.key + "; wait 100");
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    ASSERT_GT(CountLines(run.trace, " WndProc(WM_KEYDOWN,"), 0);
    // At most the default procedure runs: no drawing, no state change and, in the ticked programs,
    // no pacer call (WM_KEYDOWN never reaches Tick).
    for (const std::string& call : CallsWhileHandling(run.trace, "WM_KEYDOWN"))
      EXPECT_TRUE(call == "DefWindowProcW" || call == "DefWindowProcA") << call;
  }
}

TEST(Frame, BackBufferKeepsItsSizeAndIsScaledToTheResizedClient) {
  const std::string png = tw::test::TempPath("resized.png");
  RunResult run = RunProgram("quad_indexed_basic", "wait 100; move 60 60; wait 100; resize 328 259; wait 100; "
                                                   "move 61 60; wait 100; move 62 60; wait 100; capture " + png);
  EXPECT_EQ(run.exitCode, 0) << run.errorText;
  EXPECT_EQ(CountLines(run.trace, "::Reset("), 0);
  Image image;
  ASSERT_TRUE(tw::test::ReadPng(png, &image));
  ASSERT_EQ(image.width, 312);  // half of the 624 x 441 back buffer the device was created with
  ASSERT_EQ(image.height, 220);
  // The square from (50, 50) to (250, 250) of the back buffer now covers (25, 25) to (125, 125).
  const uint32_t blue = 0x0000FF;
  for (int y = 20; y < 131; ++y)
    for (int x = 20; x < 131; ++x) {
      const bool inside = x >= 26 && y >= 26 && x < 124 && y < 124;
      const bool outside = x < 24 || y < 24 || x >= 126 || y >= 126;
      if (inside) {
        ASSERT_NE(image.At(x, y), blue) << x << "," << y;
      } else if (outside) {
        ASSERT_EQ(image.At(x, y), blue) << x << "," << y;
      }
    }
  EXPECT_GT(image.At(27, 27) >> 16, 0xF0u);  // the red corner stays top left
}

}  // namespace

}  // namespace tw::test
