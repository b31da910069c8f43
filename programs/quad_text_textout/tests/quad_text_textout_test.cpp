// quad_text_textout run headless and captured, solid and in wireframe (F1), and with its
// resources made to fail.
#include <gtest/gtest.h>

#include "quads/quads.h"
#include "tests/support/quad_program_checks.h"
#include "textsurface/textsurface.h"

namespace tw::test {
namespace {

constexpr uint32_t kBlack = 0x000000, kGreen = 0x00FF00, kMagenta = 0xFF00FF;

TEST(QuadTextTextout, BlackAreaIsExactlyTheMeasuredExtentWithMagentaBeyond) {
  const TextExtent extent = MeasuredTextExtent();
  ASSERT_GT(extent.cx, 100);
  ASSERT_LT(extent.cx, 256);
  Image image = Capture("quad_text_textout", kFrames);
  int green = 0;
  for (int y = 50; y < 306; ++y)
    for (int x = 50; x < 306; ++x) {
      uint32_t p = image.At(x, y);
      bool inside = x < 50 + extent.cx && y < 50 + extent.cy;
      if (inside) {
        ASSERT_TRUE(p == kBlack || p == kGreen) << x << "," << y << " " << std::hex << p;
        green += p == kGreen;
      } else {
        ASSERT_EQ(p, kMagenta) << x << "," << y;
      }
    }
  EXPECT_GT(green, 100);
  EXPECT_EQ(image.At(306, 100), kClearBlue);
  EXPECT_EQ(image.At(100, 306), kClearBlue);
  EXPECT_EQ(image.At(49, 49), kClearBlue);

  Image wire = Capture("quad_text_textout", std::string(kFrames) + kWireframe);
  EXPECT_EQ(wire.At(200, 100), kClearBlue);     // inside, off the diagonal
  EXPECT_EQ(wire.At(306, 200), kMagenta);  // the right edge (x = 306), in the texture's colour there
  EXPECT_EQ(wire.At(200, 200), kMagenta);  // the diagonal

  // Without the texture the surface is left unprepared and the square is drawn untextured.
  Image untextured = Capture("quad_text_textout", kFrames, {"TEXTWAYS_FAIL=CreateTexture"});
  EXPECT_EQ(untextured.At(50, 50), 0xFFFFFFu);
  EXPECT_EQ(untextured.At(305, 305), 0xFFFFFFu);
  EXPECT_EQ(untextured.At(306, 306), kClearBlue);
}

TEST(QuadTextTextout, RunsOnWithBuffersOrLocksFailing) { ExpectOnlyTheClearWithBuffersFailing("quad_text_textout"); }

}  // namespace
}  // namespace tw::test
