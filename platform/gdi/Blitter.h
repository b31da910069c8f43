// Blitter: copies a rectangle of one DC's surface onto another's, one to one or stretched by
// nearest neighbour, through a per-pixel operation. The source is read whole before anything is
// written, so source and destination may overlap. Source pixels outside the source's bounds are not
// copied (the destination keeps what it had there).
#pragma once

#include <algorithm>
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

    // Snapshot of the part of the source rectangle that exists (device coordinates `readable`).
    PixelRect device = from.Offset(src.OriginX(), src.OriginY());
    PixelRect readable = device.Intersect(src.Bounds());
    if (readable.Empty()) return;
    const int rw = readable.right - readable.left;
    std::vector<uint32_t> pixels(static_cast<size_t>(rw) * (readable.bottom - readable.top));
    for (int y = readable.top; y < readable.bottom; ++y) {
      const uint32_t* row = src.Row(y) + readable.left;
      std::copy(row, row + rw, pixels.begin() + static_cast<ptrdiff_t>(y - readable.top) * rw);
    }

    dst.ForEachVisible(to, [&](const PixelRect& r) {
      for (int y = r.top; y < r.bottom; ++y) {
        int sy = device.top + static_cast<int>(static_cast<int64_t>(y - dst.OriginY() - to.top) * sh / dh);
        if (sy < readable.top || sy >= readable.bottom) continue;
        const uint32_t* srcRow = pixels.data() + static_cast<size_t>(sy - readable.top) * rw;
        uint32_t* row = dst.Row(y);
        for (int x = r.left; x < r.right; ++x) {
          int sx = device.left + static_cast<int>(static_cast<int64_t>(x - dst.OriginX() - to.left) * sw / dw);
          if (sx < readable.left || sx >= readable.right) continue;
          uint32_t out = row[x];
          if (op(srcRow[sx - readable.left], out)) row[x] = dst.Stored(out);
        }
      }
    });
  }
};

}  // namespace tw::gdi
