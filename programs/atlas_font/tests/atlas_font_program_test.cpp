// atlas_font run headless: antialiased magenta text on blue, its first cell at (20, 20) of the
// 640 x 480 back buffer as Present scales it into the 724 x 541 client area.
#include <gtest/gtest.h>

#include <algorithm>

#include "quads/tests/test_device.h"
#include "tests/support/program_run.h"

namespace {

using namespace tw::testing;

TEST(AtlasFontProgram, ShowsAntialiasedMagentaTextOnBlueFromTwentyTwenty) {
  const std::string png = TempPath("atlas_font.png");
  RunResult run = RunProgram("atlas_font", "wait 100; capture " + png);
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  Image image;
  ASSERT_TRUE(ReadPng(png, &image));
  ASSERT_EQ(image.width, 724);
  ASSERT_EQ(image.height, 541);

  int left = image.width, top = image.height, right = -1, bottom = -1, partial = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.At(x, y);
      uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      ASSERT_EQ(g, 0u) << x << "," << y;  // magenta blended over blue never has green
      ASSERT_EQ(b, 255u) << x << "," << y;
      if (r == 0) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      if (r < 255) ++partial;
    }
  const double sx = 724.0 / 640.0, sy = 541.0 / 480.0;
  EXPECT_GE(left, static_cast<int>(20 * sx));  // nothing left of or above the first cell
  EXPECT_GE(top, static_cast<int>(20 * sy));
  EXPECT_LE(left, static_cast<int>(24 * sx));  // 's' starts within its cell
  EXPECT_LE(top, static_cast<int>(32 * sy));
  EXPECT_LT(bottom, static_cast<int>(45 * sy));  // one line of a 21-pixel font
  EXPECT_GT(right - left, 100);                  // twelve glyphs
  EXPECT_GT(partial, 50);                        // antialiased edges

  auto fonts = TraceCalls(run.trace, "CreateFontA(");
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(TraceArgs(fonts[0]).at(0), -21) << fonts[0];
  auto draws = TraceCalls(run.trace, "IDirect3DDevice9::DrawPrimitive(");
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(TraceArgs(draws[0]).at(2), 24);  // "sfsf....asdf ": 12 glyphs, the space draws nothing
  EXPECT_NE(run.trace.back().find("live-gdi=0 live-com=0"), std::string::npos) << run.trace.back();
}

TEST(AtlasFontProgram, RunsOnWhenItsDrawObjectsCannotBeMade) {
  for (const char* fault : {"CreateTexture", "CreateVertexBuffer", "Lock"}) {
    const std::string png = TempPath(std::string("atlas_font_") + fault + ".png");
    RunResult run = RunProgram("atlas_font", "wait 100; capture " + png, {std::string("TEXTWAYS_FAIL=") + fault});
    ASSERT_EQ(run.exitCode, 0) << fault << run.errorText;
    Image image;
    ASSERT_TRUE(ReadPng(png, &image)) << fault;
    int ink = 0;  // without an atlas, draw objects or a locked buffer, no glyph shows
    for (uint32_t p : image.pixels) ink += p != 0x0000FFu;
    EXPECT_EQ(ink, 0) << fault;
  }
}

}  // namespace
