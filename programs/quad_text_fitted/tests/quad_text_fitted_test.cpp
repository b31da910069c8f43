// quad_text_fitted run headless and captured, solid and in wireframe (F1), and with its
// resources made to fail.
#include <gtest/gtest.h>

#include "quads/quads.h"
#include "tests/support/quad_program_checks.h"
#include "textsurface/textsurface.h"

namespace tw::test {
namespace {

TEST(QuadTextFitted, QuadTakesTheMeasuredExtentAtTheTextOrigin) {
  const TextExtent extent = MeasuredTextExtent();
  RunResult run;
  Image image = Capture("quad_text_fitted", kFrames, {}, &run);
  for (int y = 40; y < 50 + extent.cy + 10; ++y)
    for (int x = 40; x < 50 + extent.cx + 10; ++x) {
      bool inside = x >= 50 && y >= 50 && x < 50 + extent.cx && y < 50 + extent.cy;
      ASSERT_EQ(image.At(x, y) != kClearBlue, inside) << x << "," << y;
    }
  // Inside, the text as the surface holds it, key black and text green (u = x / 255 keeps every
  // column but the texture's last on its own texel).
  TextSurface surface;
  surface.font = CreateTextFont(20);
  CreateTextSurface(&surface, 256, 256, true);
  TextOutW(surface.dc, 0, 0, u"퇴근전 커밋!..asFF.고고씽", 17);
  for (int y = 0; y < extent.cy; ++y)
    for (int x = 0; x < extent.cx; ++x)
      ASSERT_EQ(image.At(50 + x, 50 + y), KeyedTexel(surface.bits[y * 256 + x]) & 0xFFFFFF) << x << "," << y;
  ReleaseTextSurface(&surface);

  Image wire = Capture("quad_text_fitted", std::string(kFrames) + kWireframe);
  EXPECT_NE(wire.At(50, 50 + extent.cy / 2), kClearBlue);  // left edge
  EXPECT_EQ(wire.At(50 + extent.cx / 2, 50 + extent.cy / 4), kClearBlue);  // above the diagonal, inside
}

TEST(QuadTextFitted, WithoutATextureTheFirstQuadShowsUntextured) {
  Image image = Capture("quad_text_fitted", kFrames, {"TEXTWAYS_FAIL=CreateTexture"});
  EXPECT_EQ(image.At(50, 50), 0xFFFFFFu);  // diffuse white, no texture
  EXPECT_EQ(image.At(99, 99), 0xFFFFFFu);
  EXPECT_EQ(image.At(100, 60), kClearBlue);
  EXPECT_EQ(image.At(60, 100), kClearBlue);
}

TEST(QuadTextFitted, RunsOnWithBuffersOrLocksFailing) { ExpectOnlyTheClearWithBuffersFailing("quad_text_fitted"); }

}  // namespace
}  // namespace tw::test
