#include "d3d9/present_blit.h"

#include <algorithm>

#include "d3d9/pixel_rows.h"
#include "d3d9/raster/simd.h"

namespace tw::d3d {
namespace {

// Runs of destination columns whose source columns follow one another: each run is copied as a
// row (a scale close to one leaves long runs, the odd column skipped or repeated between them).
struct Run { int start, length, column; };

// out[run.start + j] = src[run.column + j] & 0x00FFFFFF over every run.
template <raster::CopyRowMaskedFn Copy>
void CopyRuns(uint32_t* out, const uint32_t* src, const std::vector<Run>& runs) {
  for (const Run& run : runs) Copy(out + run.start, src + run.column, run.length, 0x00FFFFFFu);
}

}  // namespace

void BlitScaled(const uint32_t* pixels, int pitchPixels, const RECT& source, const RECT& dest,
                const std::vector<RECT>& clips, display::Screen& screen, const PendingClear* pending) {
  const int64_t sw = source.right - source.left, sh = source.bottom - source.top;
  const int64_t dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  std::vector<int> columns;
  std::vector<Run> runs;
#if defined(TW_RASTER_X86)
  void (*copyRuns)(uint32_t*, const uint32_t*, const std::vector<Run>&) =
      raster::HasAvx2() ? &CopyRuns<&raster::CopyRowMaskedAvx2> : &CopyRuns<&raster::CopyRowMaskedPortable>;
#else
  void (*copyRuns)(uint32_t*, const uint32_t*, const std::vector<Run>&) = &CopyRuns<&raster::CopyRowMaskedPortable>;
#endif
  for (const RECT& clip : clips) {
    int left = std::max({int(clip.left), int(dest.left), 0});
    int top = std::max({int(clip.top), int(dest.top), 0});
    int right = std::min({int(clip.right), int(dest.right), screen.Width()});
    int bottom = std::min({int(clip.bottom), int(dest.bottom), screen.Height()});
    if (left >= right || top >= bottom) continue;
    columns.resize(size_t(right - left));
    for (int x = left; x < right; ++x)
      columns[size_t(x - left)] = int(source.left + ((2 * int64_t(x - dest.left) + 1) * sw) / (2 * dw));
    const bool sameWidth = sw == dw;
    runs.clear();
    for (int i = 0; i < right - left; ++i) {
      if (!runs.empty() && columns[size_t(i)] == columns[size_t(i - 1)] + 1) ++runs.back().length;
      else runs.push_back({i, 1, columns[size_t(i)]});
    }
    const bool longRuns = runs.size() * 4 <= size_t(right - left);
    int previous = -1;  // the source row of the screen row above, in this rectangle
    for (int y = top; y < bottom; ++y) {
      int sy = int(source.top + ((2 * int64_t(y - dest.top) + 1) * sh) / (2 * dh));
      const uint32_t* src = pixels + size_t(sy) * pitchPixels;
      uint32_t* out = screen.Row(y) + left;
      const bool repeat = sy == previous;
      previous = sy;
      if (repeat) {  // a row scaled up repeats the one above, which holds the same words
        raster::CopyRowMasked(out, screen.Row(y - 1) + left, right - left, 0xFFFFFFFFu);
      } else if (const uint64_t waiting = pending ? pending->RowMask(sy) : 0) {
        const uint32_t color = pending->RowColor(sy) & 0x00FFFFFFu;
        if (waiting == pending->FullMask()) {
          FillRow(out, right - left, color);
        } else if (sameWidth) {
          // Runs of columns in one tile: filled when the tile waits, copied when it does not.
          const int tile = pending->TileWidth();
          for (int i = 0; i < right - left;) {
            const int column = columns[0] + i;
            const int n = std::min(right - left - i, tile - column % tile);
            if ((waiting >> (column / tile)) & 1) FillRow(out + i, n, color);
            else raster::CopyRowMasked(out + i, src + column, n, 0x00FFFFFFu);
            i += n;
          }
        } else {
          for (int i = 0; i < right - left; ++i) {
            const int column = columns[size_t(i)];
            out[i] = pending->Waits(column, sy) ? color : src[column] & 0x00FFFFFFu;
          }
        }
      } else if (sameWidth) {
        raster::CopyRowMasked(out, src + columns[0], right - left, 0x00FFFFFFu);
      } else if (longRuns) {
        copyRuns(out, src, runs);
      } else {
        for (int i = 0; i < right - left; ++i) out[i] = src[columns[size_t(i)]] & 0x00FFFFFFu;
      }
    }
  }
}

}  // namespace tw::d3d
