// quad_indexed_basic run headless and captured, solid and in wireframe (F1), and with its
// resources made to fail.
#include <gtest/gtest.h>

#include "quads/quads.h"
#include "tests/support/quad_program_checks.h"
#include "textsurface/textsurface.h"

namespace tw::test {
namespace {

TEST(QuadIndexedBasic, GouraudSquareAndItsWireframe) {
  RunResult run;
  Image solid = Capture("quad_indexed_basic", kFrames, {}, &run);
  ASSERT_EQ(solid.width, 624);
  // Gouraud shading between the corners: red top left, green bottom right, cyan at the other two,
  // and halfway along the shared diagonal the mean of red and green.
  auto near = [&](int x, int y, uint32_t rgb) {
    uint32_t p = solid.At(x, y);
    for (int shift : {16, 8, 0}) {
      int got = static_cast<int>(p >> shift & 0xFF), want = static_cast<int>(rgb >> shift & 0xFF);
      if (got < want - 3 || got > want + 3) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(50, 50, 0xFF0000)) << std::hex << solid.At(50, 50);
  EXPECT_TRUE(near(249, 249, 0x00FF00)) << std::hex << solid.At(249, 249);
  EXPECT_TRUE(near(249, 50, 0x00FFFF)) << std::hex << solid.At(249, 50);
  EXPECT_TRUE(near(50, 249, 0x00FFFF)) << std::hex << solid.At(50, 249);
  EXPECT_TRUE(near(150, 150, 0x808000)) << std::hex << solid.At(150, 150);
  EXPECT_EQ(solid.At(49, 100), kClearBlue);
  EXPECT_EQ(solid.At(250, 100), kClearBlue);  // covers 50 to 249
  EXPECT_EQ(solid.At(100, 250), kClearBlue);
  for (int x = 50; x < 250; x += 7)
    for (int y = 50; y < 250; y += 7) ASSERT_NE(solid.At(x, y), kClearBlue) << x << "," << y;
  EXPECT_GT(CountLines(run.trace, "DrawIndexedPrimitive(4, 0, 0, 5, 0, 2)"), 0);

  Image wire = Capture("quad_indexed_basic", std::string(kFrames) + kWireframe);
  EXPECT_EQ(wire.At(150, 100), kClearBlue);  // inside, off the diagonal
  EXPECT_EQ(wire.At(100, 150), kClearBlue);
  EXPECT_NE(wire.At(50, 150), kClearBlue);   // left edge
  EXPECT_NE(wire.At(150, 150), kClearBlue);  // the diagonal
  Image back = Capture("quad_indexed_basic", std::string(kFrames) + kWireframe + kWireframe);
  EXPECT_NE(back.At(150, 100), kClearBlue);  // F1 twice: solid again
}

TEST(QuadIndexedBasic, RunsOnWithBuffersOrLocksFailing) { ExpectOnlyTheClearWithBuffersFailing("quad_indexed_basic"); }

}  // namespace
}  // namespace tw::test
