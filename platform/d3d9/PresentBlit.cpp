/*
 * Copies a source rectangle of 32-bit pixels onto the screen, scaled to the destination by picking
 * the nearest pixel. For each clip rectangle it works out the source column of each destination
 * column once, then uses that table for all rows, choosing the cheapest of three row copies. The
 * top byte of each pixel is cleared on the way.
 */
#include "d3d9/PresentBlit.h"

#include <algorithm>

#include "d3d9/PixelRows.h"

namespace tw::d3d {

void BlitScaled(const uint32_t* pixels, int pitchPixels, const RECT& source, const RECT& dest,
                const std::vector<RECT>& clips, host::Screen& screen) {
  const int64_t sw = source.right - source.left, sh = source.bottom - source.top;
  const int64_t dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  // Also keeps the divisions by dw and dh below from dividing by zero.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  std::vector<int> columns;
  // Runs of destination columns whose source columns follow one another: each run is copied as a
  // row (a scale close to one leaves long runs, the odd column skipped or repeated between them).
  struct Run { int start, length; };
  std::vector<Run> runs;
  for (const RECT& clip : clips) {
    int left = std::max({int(clip.left), int(dest.left), 0});
    int top = std::max({int(clip.top), int(dest.top), 0});
    int right = std::min({int(clip.right), int(dest.right), screen.Width()});
    int bottom = std::min({int(clip.bottom), int(dest.bottom), screen.Height()});
    if (left >= right || top >= bottom) continue;
    columns.resize(size_t(right - left));
    // Samples at pixel centres: 2 source columns over 4 destination columns give 0, 0, 1, 1. The
    // result stays below sw.
    for (int x = left; x < right; ++x)
      columns[size_t(x - left)] = int(source.left + ((2 * int64_t(x - dest.left) + 1) * sw) / (2 * dw));
    const bool sameWidth = sw == dw;
    runs.clear();
    for (int i = 0; i < right - left; ++i) {
      if (!runs.empty() && columns[size_t(i)] == columns[size_t(i - 1)] + 1) ++runs.back().length;
      else runs.push_back({i, 1});
    }
    // Worth it only when runs average at least 8 columns: 312 columns allow up to 39 runs.
    const bool longRuns = runs.size() * 8 <= size_t(right - left);
    for (int y = top; y < bottom; ++y) {
      int sy = int(source.top + ((2 * int64_t(y - dest.top) + 1) * sh) / (2 * dh));
      const uint32_t* src = pixels + size_t(sy) * pitchPixels;
      uint32_t* out = screen.Row(y) + left;
      // With equal widths the formula gives consecutive columns, so columns[0] is enough.
      if (sameWidth) {
        CopyRowMasked(out, src + columns[0], right - left, 0x00FFFFFFu);
      } else if (longRuns) {
        for (const Run& run : runs)
          CopyRowMasked(out + run.start, src + columns[size_t(run.start)], run.length, 0x00FFFFFFu);
      } else {
        for (int i = 0; i < right - left; ++i) out[i] = src[columns[size_t(i)]] & 0x00FFFFFFu;
      }
    }
  }
}

}  // namespace tw::d3d
