// Blitter: copies a rectangle of one DC's surface onto another's, one to one or stretched by
// nearest neighbour, through a per-pixel operation. Source and destination may overlap. Source pixels outside the source's bounds are not
// copied (the destination keeps what it had there).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gdi/surface.h"
#include "runtime/counters.h"

namespace tw::gdi {

class Blitter {
 public:
  // op(src, dst&) -> bool: writes the new destination pixel into dst; false leaves it alone.
  template <typename Op>
  static void Copy(Surface& dst, PixelRect to, const Surface& src, PixelRect from, Op op) {
    Copy(dst, to, src, from, op, [&op](const uint32_t* source, uint32_t* row, int n, uint32_t keep) {
      for (int x = 0; x < n; ++x) {
        uint32_t out = row[x];
        if (op(source[x], out)) row[x] = out & keep;
      }
    });
  }

  // As above, with rowOp(source, row, n, keep) doing for n pixels of a one-to-one copy what op
  // does for one, the stored pixel ANDed with keep (a faster loop for the same result).
  template <typename Op, typename RowOp>
  static void Copy(Surface& dst, PixelRect to, const Surface& src, PixelRect from, Op op, RowOp rowOp) {
    const int dw = to.right - to.left, dh = to.bottom - to.top;
    const int sw = from.right - from.left, sh = from.bottom - from.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || !src.Valid() || !dst.Valid()) return;

    // The part of the source rectangle that exists, in device coordinates. When source and
    // destination are the same pixels it is copied first, so that overlapping blits read the source
    // as it was.
    PixelRect device = from.Offset(src.OriginX(), src.OriginY());
    PixelRect readable = device.Intersect(src.Bounds());
    if (readable.Empty()) return;
    const int rw = readable.right - readable.left;
    std::vector<uint32_t> snapshot;
    if (src.SharesPixelsWith(dst)) {
      snapshot.resize(static_cast<size_t>(rw) * (readable.bottom - readable.top));
      for (int y = readable.top; y < readable.bottom; ++y) {
        const uint32_t* row = src.Row(y) + readable.left;
        std::copy(row, row + rw, snapshot.begin() + static_cast<ptrdiff_t>(y - readable.top) * rw);
      }
    }
    auto sourceRow = [&](int sy) {
      return snapshot.empty() ? src.Row(sy) + readable.left
                              : snapshot.data() + static_cast<size_t>(sy - readable.top) * rw;
    };

    const bool sameSize = dw == sw && dh == sh;
    uint64_t& blitted = counters::Current().gdiPixelsBlitted;  // destination pixels with a source pixel
    dst.ForEachVisible(to, [&](const PixelRect& r) {
      for (int y = r.top; y < r.bottom; ++y) {
        int ly = y - dst.OriginY() - to.top;
        int sy = device.top + (sameSize ? ly : static_cast<int>(static_cast<int64_t>(ly) * sh / dh));
        if (sy < readable.top || sy >= readable.bottom) continue;
        const uint32_t* srcRow = sourceRow(sy);
        uint32_t* row = dst.Row(y);
        if (sameSize && !dst.Monochrome()) {
          // One to one: source column = x + shift; only the columns with a source pixel are walked.
          const int shift = device.left - dst.OriginX() - to.left;
          const int xBegin = std::max(r.left, readable.left - shift);
          const int xEnd = std::min(r.right, readable.right - shift);
          const uint32_t* source = srcRow - readable.left + shift;
          const uint32_t keep = dst.KeepsAlpha() ? 0xFFFFFFFFu : 0x00FFFFFFu;
          if (xBegin < xEnd) {
            rowOp(source + xBegin, row + xBegin, xEnd - xBegin, keep);
            blitted += uint64_t(xEnd - xBegin);
          }
          continue;
        }
        for (int x = r.left; x < r.right; ++x) {
          int lx = x - dst.OriginX() - to.left;
          int sx = device.left + (sameSize ? lx : static_cast<int>(static_cast<int64_t>(lx) * sw / dw));
          if (sx < readable.left || sx >= readable.right) continue;
          ++blitted;
          uint32_t out = row[x];
          if (op(srcRow[sx - readable.left], out)) row[x] = dst.Stored(out);
        }
      }
    });
  }
};

}  // namespace tw::gdi
