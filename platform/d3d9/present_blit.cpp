#include "d3d9/present_blit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "d3d9/pixel_rows.h"
#include "d3d9/raster/row_bands.h"
#include "d3d9/raster/simd.h"

namespace tw::d3d {
namespace {

// Runs of destination columns whose source columns follow one another: each run is copied as a
// row (a scale close to one leaves long runs, the odd column skipped or repeated between them).
struct Run { int start, length, column; };

// out[c - first] for the source columns c in [first, last): `color` where the tile of c waits,
// src[c] without its top byte where it does not; a run of tiles alike is one fill or one copy.
void ResolveColumns(uint32_t* out, const uint32_t* src, int first, int last, uint64_t waiting, int tile,
                    uint32_t color) {
  for (int column = first; column < last;) {
    const int t = column / tile;
    const bool waits = (waiting >> t) & 1;
    const uint64_t same = (waits ? ~waiting : waiting) >> t;  // its lowest set bit: the run's end
    const int tiles = same ? __builtin_ctzll(same) : 64 - t;
    const int n = std::min(last - column, (t + tiles) * tile - column);
    if (waits) FillRow(out + (column - first), n, color);
    else raster::CopyRowMasked(out + (column - first), src + column, n, 0x00FFFFFFu);
    column += n;
  }
}

// Bands of rows of a large blit are written by the rasterizer's workers as well as the caller: a
// frame past the caches is bound by memory bandwidth, and one core's stores use a fraction of what
// the memory system takes, so a 3840 x 2160 Present on one core costs several times the pixel rate
// of one that stays in cache. Below kThreadedPixels a blit stays on the calling thread (waking
// helpers would cost more than it saves). Each row is written by one thread, as it would be by the
// caller alone.
constexpr int64_t kThreadedPixels = int64_t(1) << 21;

}  // namespace

void BlitScaled(const uint32_t* pixels, int pitchPixels, const RECT& source, const RECT& dest,
                const std::vector<RECT>& clips, display::Screen& screen, const PendingClear* pending) {
  const int64_t sw = source.right - source.left, sh = source.bottom - source.top;
  const int64_t dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  std::vector<int> columns;
  std::vector<Run> runs;
  std::vector<uint32_t> resolved;  // a scaled row's source with its waiting tiles written
  // out[run.start + j] = src[run.column + j] & 0x00FFFFFF over every run.
  const raster::CopyRowMaskedFn copy = raster::ChooseCopyRowMasked();
  auto copyRuns = [copy](uint32_t* out, const uint32_t* src, const std::vector<Run>& runs) {
    for (const Run& run : runs) copy(out + run.start, src + run.column, run.length, 0x00FFFFFFu);
  };
  for (const RECT& clip : clips) {
    int left = std::max({int(clip.left), int(dest.left), 0});
    int top = std::max({int(clip.top), int(dest.top), 0});
    int right = std::min({int(clip.right), int(dest.right), screen.Width()});
    int bottom = std::min({int(clip.bottom), int(dest.bottom), screen.Height()});
    if (left >= right || top >= bottom) continue;
    // Column x reads source.left + floor((2 (x - dest.left) + 1) sw / (2 dw)): the quotient and
    // remainder stepped across the row, without a division a column.
    const bool sameWidth = sw == dw;
    columns.resize(size_t(right - left));
    {
      const int64_t divisor = 2 * dw, step = 2 * sw, stepQ = step / divisor, stepR = step % divisor;
      const int64_t first = (2 * int64_t(left - dest.left) + 1) * sw;
      int64_t q = first / divisor, r = first % divisor;
      for (int i = 0; i < right - left; ++i) {
        columns[size_t(i)] = int(source.left + q);
        q += stepQ, r += stepR;
        if (r >= divisor) r -= divisor, ++q;
      }
    }
    runs.clear();
    if (!sameWidth) {
      for (int i = 0; i < right - left; ++i) {
        if (!runs.empty() && columns[size_t(i)] == columns[size_t(i - 1)] + 1) ++runs.back().length;
        else runs.push_back({i, 1, columns[size_t(i)]});
      }
    }
    const bool longRuns = runs.size() * 4 <= size_t(right - left);
    // Rows [y0, y1) of this rectangle, with a scratch row of their own.
    auto rows = [&](int y0, int y1, std::vector<uint32_t>& resolved) {
      int previous = -1;  // the source row of the screen row above, in this band
      for (int y = y0; y < y1; ++y) {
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
            ResolveColumns(out, src, columns[0], columns[0] + (right - left), waiting, pending->TileWidth(), color);
          } else if (longRuns) {
            // Each run of source columns straight into its place: waiting tiles filled, others copied.
            for (const Run& run : runs)
              ResolveColumns(out + run.start, src, run.column, run.column + run.length, waiting, pending->TileWidth(),
                             color);
          } else {
            // Scaled far from one: the source row with its waiting tiles filled in, then scaled.
            resolved.resize(size_t(source.right));
            ResolveColumns(resolved.data() + source.left, src, int(source.left), int(source.right), waiting,
                           pending->TileWidth(), color);
            for (int i = 0; i < right - left; ++i) out[i] = resolved[size_t(columns[size_t(i)])];
          }
        } else if (sameWidth) {
          raster::CopyRowMasked(out, src + columns[0], right - left, 0x00FFFFFFu);
        } else if (longRuns) {
          copyRuns(out, src, runs);
        } else {
          for (int i = 0; i < right - left; ++i) out[i] = src[columns[size_t(i)]] & 0x00FFFFFFu;
        }
      }
    };
    if (int64_t(right - left) * (bottom - top) < kThreadedPixels || raster::RasterThreads() < 2) {
      rows(top, bottom, resolved);
      continue;
    }
    // Bands of a few rows: a helper that the system preempts holds up little of the frame, and
    // the caller takes the bands no helper has taken.
    const int bands = std::max(1, (bottom - top) / 8);
    raster::RunBands(bands, [&](int band) {
      std::vector<uint32_t> scratch;
      rows(top + int(int64_t(bottom - top) * band / bands), top + int(int64_t(bottom - top) * (band + 1) / bands),
           scratch);
    });
  }
}

}  // namespace tw::d3d
