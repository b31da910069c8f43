// Blitter: copies a rectangle of one DC's surface onto another's, one to one or stretched by
// nearest neighbour, through a per-pixel operation. The source is read whole before anything is
// written, so source and destination may overlap. Source pixels outside the source's bounds are not
// copied (the destination keeps what it had there).
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/Surface.h"

namespace tw::gdi {

class Blitter {
 public:
  // op(src, dst&) -> bool: writes the new destination pixel into dst; false leaves it alone.
  template <typename Op>
  static void Copy(Surface& dst, PixelRect to, const Surface& src, PixelRect from, Op op) {
    const int dw = to.right - to.left, dh = to.bottom - to.top;
    const int sw = from.right - from.left, sh = from.bottom - from.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || !src.Valid() || !dst.Valid()) return;

    // Snapshot of the source rectangle; `inside` marks the pixels that exist.
    PixelRect device = from.Offset(src.OriginX(), src.OriginY());
    std::vector<uint32_t> pixels(static_cast<size_t>(sw) * sh, 0u);
    std::vector<uint8_t> inside(pixels.size(), 0);
    PixelRect readable = device.Intersect(src.Bounds());
    for (int y = readable.top; y < readable.bottom; ++y) {
      const uint32_t* row = src.Row(y);
      size_t base = static_cast<size_t>(y - device.top) * sw - device.left;
      for (int x = readable.left; x < readable.right; ++x) {
        pixels[base + x] = row[x];
        inside[base + x] = 1;
      }
    }

    const uint32_t keep = dst.KeepsAlpha() ? 0xFFFFFFFFu : 0x00FFFFFFu;
    dst.ForEachVisible(to, [&](const PixelRect& r) {
      for (int y = r.top; y < r.bottom; ++y) {
        int ly = y - dst.OriginY() - to.top;
        size_t srcRow = static_cast<size_t>(static_cast<int64_t>(ly) * sh / dh) * sw;
        uint32_t* row = dst.Row(y);
        for (int x = r.left; x < r.right; ++x) {
          int lx = x - dst.OriginX() - to.left;
          size_t i = srcRow + static_cast<size_t>(static_cast<int64_t>(lx) * sw / dw);
          if (!inside[i]) continue;
          uint32_t out = row[x];
          if (op(pixels[i], out)) row[x] = out & keep;
        }
      }
    });
  }
};

}  // namespace tw::gdi
