// Present's scaled copy: every screen pixel takes the source pixel nearest to its mapped centre,
// for scales near one (long runs of consecutive columns) and far from it, clipped.
#include <gtest/gtest.h>

#include <vector>

#include "d3d9/present_blit.h"

namespace tw::test {

using d3d::BlitScaled;
using d3d::PendingClear;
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

// Frames large enough to be written in bands by several threads, one to one and scaled, and one
// the size of the programs' scaled a little down, with rows that wait for a clear whole, in part
// (tiles a draw wrote) and not at all.
TEST(PresentBlit, LargeFramesInBandsMatchThePixelRule) {
  struct Case { int sw, sh, dw, dh; };
  const Case cases[] = {{1536, 1500, 1536, 1500}, {1280, 1000, 1600, 1420}, {640, 480, 624, 441}};
  display::Screen& screen = display::Screen::Instance();
  for (const Case& k : cases) {
    screen.Reset(1700, 1600);
    std::vector<uint32_t> source(size_t(k.sw) * k.sh);
    PendingClear pending;
    pending.Reset(k.sw, k.sh);
    constexpr uint32_t kClear = 0xFF123456u;
    pending.ClearRows(k.sh / 4, k.sh, kClear);  // the first quarter holds pixels
    pending.Materialize(source.data(), k.sw, k.sw / 3, k.sh / 2, k.sw / 3 + 200, k.sh / 2 + 300);  // a draw's tiles
    for (int y = 0; y < k.sh; ++y)
      for (int x = 0; x < k.sw; ++x)
        if (!pending.Waits(x, y)) source[size_t(y) * k.sw + x] = 0xAB000000u | uint32_t((y * k.sw + x) * 2654435761u >> 8);
    const RECT from = {0, 0, k.sw, k.sh}, to = {5, 3, 5 + k.dw, 3 + k.dh};
    BlitScaled(source.data(), k.sw, from, to, {to}, screen, &pending);
    std::vector<uint32_t> want(size_t(k.dw));
    for (int y = to.top; y < to.bottom; ++y) {
      const int sy = int((2 * int64_t(y - to.top) + 1) * k.sh / (2 * k.dh));
      for (int x = to.left; x < to.right; ++x) {
        const int sx = int((2 * int64_t(x - to.left) + 1) * k.sw / (2 * k.dw));
        want[size_t(x - to.left)] = (pending.Waits(sx, sy) ? kClear : source[size_t(sy) * k.sw + sx]) & 0x00FFFFFFu;
      }
      ASSERT_EQ(std::vector<uint32_t>(screen.Row(y) + to.left, screen.Row(y) + to.right), want)
          << k.sw << "x" << k.sh << " to " << k.dw << "x" << k.dh << " row " << y;
    }
  }
}

}  // namespace
}  // namespace tw::test
