// gdi_text_font as a user sees it: nothing but the backdrop until Space draws the text box, which
// is not painted again when uncovered; Esc closes the window.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_run.h"

namespace tw::test {

namespace {

using tw::test::Image;

constexpr uint32_t kBackdrop = 0x282840;  // RGB(40, 40, 64)
constexpr uint32_t kBox = 0x401818;       // RGB(64, 24, 24)
constexpr uint32_t kCyan = 0x00FFFF;

struct Captured {
  tw::test::RunResult run;
  Image image;
};

Captured RunAndCapture(const std::string& script) {
  Captured c;
  static int runs = 0;  // a fresh file per run: a stale capture must never pass for a new one
  std::string path = tw::test::TempPath("font-" + std::to_string(runs++) + ".png");
  c.run = tw::test::RunProgram("gdi_text_font", script + "; capture " + path);
  EXPECT_EQ(c.run.exitCode, 0) << c.run.errorText;
  EXPECT_TRUE(tw::test::ReadPng(path, &c.image));
  return c;
}

int Count(const Image& image, int left, int top, int right, int bottom, uint32_t color) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += image.At(x, y) == color;
  return n;
}

TEST(GdiTextFont, PaintShowsOnlyTheBackdrop) {
  Captured c = RunAndCapture("wait 50; move 60 60; wait 50");
  ASSERT_EQ(c.image.width, 724);
  EXPECT_EQ(Count(c.image, 0, 0, c.image.width, c.image.height, kBackdrop), c.image.width * c.image.height);
}

TEST(GdiTextFont, SpaceDrawsTheBoxWithCyanText) {
  Captured c = RunAndCapture("wait 50; key Space; wait 20");
  const Image& image = c.image;
  EXPECT_EQ(image.At(0, 0), kBox);
  EXPECT_EQ(image.At(127, 127), kBox);
  EXPECT_EQ(image.At(128, 64), kBackdrop);
  EXPECT_EQ(image.At(64, 128), kBackdrop);
  // The text from (6, 20): only box and cyan pixels inside the box, the glyphs of seven characters.
  EXPECT_EQ(Count(image, 0, 0, 128, 128, kBox) + Count(image, 0, 0, 128, 128, kCyan), 128 * 128);
  EXPECT_GT(Count(image, 6, 20, 128, 42, kCyan), 60);
  EXPECT_EQ(Count(image, 0, 0, 128, 20, kCyan), 0);
  EXPECT_EQ(Count(image, 0, 0, 6, 128, kCyan), 0);
}

TEST(GdiTextFont, EachPressDeletesItsBrushAndFont) {
  Captured once = RunAndCapture("wait 20; key Space; wait 20");
  Captured thrice = RunAndCapture("wait 20; key Space; key Space; key Space; wait 20");
  EXPECT_EQ(thrice.image.pixels, once.image.pixels);  // the same box again
  ASSERT_FALSE(once.run.trace.empty());
  ASSERT_FALSE(thrice.run.trace.empty());
  EXPECT_EQ(tw::test::CountLines(thrice.run.trace, "CreateFontW("), 3);
  EXPECT_EQ(thrice.run.trace.back(), once.run.trace.back());  // exit line: the same objects left alive
}

TEST(GdiTextFont, UncoveredBoxIsNotPaintedAgain) {
  Captured c = RunAndCapture("wait 20; key Space; wait 20; cover 0 0 200 200; wait 20; uncover; wait 20");
  EXPECT_EQ(Count(c.image, 0, 0, 128, 128, kBox), 0);
  EXPECT_EQ(Count(c.image, 0, 0, 128, 128, kCyan), 0);
}

TEST(GdiTextFont, EscClosesTheWindow) {
  tw::test::RunResult run = tw::test::RunProgram("gdi_text_font", "wait 20; key Esc; wait 20; key Space");
  EXPECT_EQ(run.exitCode, 3) << run.errorText;  // the Space was left when the window closed
  EXPECT_EQ(run.errorText, "textways: the window closed with 2 script commands not run, from line 1\n");
  EXPECT_EQ(tw::test::CountLines(run.trace, "DestroyWindow("), 1);
  EXPECT_EQ(tw::test::CountLines(run.trace, "IDirect3DDevice9::Release("), 1);
  EXPECT_EQ(tw::test::CountLines(run.trace, "IDirect3D9::Release("), 1);
  EXPECT_EQ(tw::test::CountLines(run.trace, "CreateFontW("), 0);  // no window left for Space
}

}  // namespace

}  // namespace tw::test
