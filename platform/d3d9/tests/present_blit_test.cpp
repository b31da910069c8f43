// Present's scaled copy: every screen pixel takes the source pixel nearest to its mapped centre,
// for scales near one (long runs of consecutive columns) and far from it, clipped.
#include <gtest/gtest.h>

#include <vector>

#include "d3d9/present_blit.h"

namespace tw::test {

using d3d::BlitScaled;
namespace {

TEST(PresentBlit, EveryScaleTakesTheNearestSourcePixel) {
  struct Case { int sw, sh, dw, dh; };
  const Case cases[] = {{64, 48, 62, 44}, {62, 44, 64, 48}, {56, 40, 64, 48}, {60, 40, 66, 44}, {64, 48, 64, 30}, {16, 12, 61, 47}, {64, 48, 9, 7}};
  display::Screen& screen = display::Screen::Instance();
  for (const Case& k : cases) {
    screen.Reset(80, 60);
    std::vector<uint32_t> source(size_t(k.sw) * k.sh);
    for (size_t i = 0; i < source.size(); ++i) source[i] = 0xAB000000u | uint32_t(i * 2654435761u >> 8);
    const RECT from = {0, 0, k.sw, k.sh}, to = {3, 2, 3 + k.dw, 2 + k.dh};
    const RECT clip = {4, 2, 3 + k.dw - 1, 2 + k.dh};  // the first and last column cut off
    BlitScaled(source.data(), k.sw, from, to, {clip}, screen);
    for (int y = 0; y < screen.Height(); ++y) {
      for (int x = 0; x < screen.Width(); ++x) {
        uint32_t want = display::Screen::kDesktopColor;
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
          int sx = int((2 * int64_t(x - to.left) + 1) * k.sw / (2 * k.dw));
          int sy = int((2 * int64_t(y - to.top) + 1) * k.sh / (2 * k.dh));
          want = source[size_t(sy) * k.sw + sx] & 0x00FFFFFFu;
        }
        ASSERT_EQ(screen.Row(y)[x], want) << k.sw << "x" << k.sh << " to " << k.dw << "x" << k.dh << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace tw::test
