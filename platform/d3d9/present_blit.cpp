#include "d3d9/present_blit.h"

#include <algorithm>

#include "d3d9/pixel_rows.h"

namespace tw::d3d {
namespace {

// Runs of destination columns whose source columns follow one another: each run is copied as a
// row (a scale close to one leaves long runs, the odd column skipped or repeated between them).
struct Run { int start, length, column; };

// out[run.start + j] = src[run.column + j] & 0x00FFFFFF over every run.
void CopyRuns(uint32_t* out, const uint32_t* src, const std::vector<Run>& runs) {
  for (const Run& run : runs) CopyRowMasked(out + run.start, src + run.column, run.length, 0x00FFFFFFu);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void CopyRunsAvx2(uint32_t* out, const uint32_t* src, const std::vector<Run>& runs) {
  const __m256i mask = _mm256_set1_epi32(0x00FFFFFF);
  for (const Run& run : runs) {
    uint32_t* o = out + run.start;
    const uint32_t* i = src + run.column;
    int j = 0;
    for (; j + 8 <= run.length; j += 8)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + j),
                          _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(i + j)), mask));
    for (; j < run.length; ++j) o[j] = i[j] & 0x00FFFFFFu;  // masked stores are slow on some processors
  }
}
#endif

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
    else CopyRowMasked(out + (column - first), src + column, n, 0x00FFFFFFu);
    column += n;
  }
}

}  // namespace

void BlitScaled(const uint32_t* pixels, int pitchPixels, const RECT& source, const RECT& dest,
                const std::vector<RECT>& clips, display::Screen& screen, const PendingClear* pending) {
  const int64_t sw = source.right - source.left, sh = source.bottom - source.top;
  const int64_t dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  std::vector<int> columns;
  std::vector<Run> runs;
  std::vector<uint32_t> resolved;  // a scaled row's source with its waiting tiles written
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  void (*copyRuns)(uint32_t*, const uint32_t*, const std::vector<Run>&) = avx2 ? &CopyRunsAvx2 : &CopyRuns;
#else
  void (*copyRuns)(uint32_t*, const uint32_t*, const std::vector<Run>&) = &CopyRuns;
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
        CopyRowMasked(out, screen.Row(y - 1) + left, right - left, 0xFFFFFFFFu);
      } else if (const uint64_t waiting = pending ? pending->RowMask(sy) : 0) {
        const uint32_t color = pending->RowColor(sy) & 0x00FFFFFFu;
        if (waiting == pending->FullMask()) {
          FillRow(out, right - left, color);
        } else if (sameWidth) {
          ResolveColumns(out, src, columns[0], columns[0] + (right - left), waiting, pending->TileWidth(), color);
        } else {
          // Scaled: the source row with its waiting tiles filled in, then scaled as any row is.
          resolved.resize(size_t(source.right));
          ResolveColumns(resolved.data() + source.left, src, int(source.left), int(source.right), waiting,
                         pending->TileWidth(), color);
          if (longRuns) copyRuns(out, resolved.data(), runs);
          else
            for (int i = 0; i < right - left; ++i) out[i] = resolved[size_t(columns[size_t(i)])];
        }
      } else if (sameWidth) {
        CopyRowMasked(out, src + columns[0], right - left, 0x00FFFFFFu);
      } else if (longRuns) {
        copyRuns(out, src, runs);
      } else {
        for (int i = 0; i < right - left; ++i) out[i] = src[columns[size_t(i)]] & 0x00FFFFFFu;
      }
    }
  }
}

}  // namespace tw::d3d
