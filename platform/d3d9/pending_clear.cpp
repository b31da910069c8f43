#include "d3d9/pending_clear.h"

#include <algorithm>

#include "d3d9/pixel_rows.h"
#include "d3d9/raster/row_bands.h"

namespace tw::d3d {

void PendingClear::Reset(int width, int height) {
  width_ = width;
  height_ = height;
  // Tiles of at least 16 columns (a cache line of pixels), at most 64 a row.
  tileWidth_ = std::max(16, (width + 63) / 64);
  const int tiles = (width + tileWidth_ - 1) / tileWidth_;
  full_ = tiles >= 64 ? ~uint64_t(0) : (uint64_t(1) << tiles) - 1;
  masks_.assign(size_t(height), 0);
  colors_.assign(size_t(height), 0);
  waitingRows_ = 0;
}

void PendingClear::ClearRows(int top, int bottom, uint32_t color) {
  top = std::max(top, 0);
  bottom = std::min(bottom, height_);
  for (int y = top; y < bottom; ++y) {
    waitingRows_ += masks_[size_t(y)] == 0;
    masks_[size_t(y)] = full_;
    colors_[size_t(y)] = color;
  }
}

namespace {
// An area at least this large, when the caller asks, is written in bands of rows on the
// rasterizer's workers: a fill of a megabyte or more takes one core tens of microseconds, and a
// draw of a few primitives that large is split over the same workers right after, so the wake-up
// is paid once. (A batch of many small primitives stays on the calling thread: waking the workers
// for its fill alone would cost more processor time than it saves.)
constexpr int64_t kBandPixels = 256 * 1024;
constexpr int kBandRows = 16;
}  // namespace

int PendingClear::MaterializeRows(uint32_t* pixels, int pitchPixels, uint64_t span, int top, int bottom) {
  int done = 0;
  for (int y = top; y < bottom; ++y) {
    uint64_t take = masks_[size_t(y)] & span;
    if (!take) continue;
    uint32_t* row = pixels + size_t(y) * pitchPixels;
    while (take) {  // runs of waiting tiles, each written with one fill
      const int start = __builtin_ctzll(take);
      const uint64_t rest = ~(take >> start);
      const int run = rest ? __builtin_ctzll(rest) : 64 - start;
      const int x0 = start * tileWidth_, x1 = std::min((start + run) * tileWidth_, width_);
      FillRow(row + x0, x1 - x0, colors_[size_t(y)]);
      const uint64_t bits = (run >= 64 ? ~uint64_t(0) : (uint64_t(1) << run) - 1) << start;
      take &= ~bits;
      masks_[size_t(y)] &= ~bits;
    }
    done += masks_[size_t(y)] == 0;
  }
  return done;
}

void PendingClear::Materialize(uint32_t* pixels, int pitchPixels, int left, int top, int right, int bottom,
                               bool inBands) {
  if (waitingRows_ == 0) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom) return;
  const int first = left / tileWidth_, last = (right - 1) / tileWidth_;
  const uint64_t span = (last >= 63 ? ~uint64_t(0) : (uint64_t(2) << last) - 1) & ~((uint64_t(1) << first) - 1);
  const int rows = bottom - top;
  if (!inBands || int64_t(right - left) * rows < kBandPixels || rows < 2 * kBandRows) {
    waitingRows_ -= MaterializeRows(pixels, pitchPixels, span, top, bottom);
    return;
  }
  // Each band owns its rows' masks; the rows each finished are added up after all are done.
  const int bands = std::min(rows / kBandRows, 64);
  std::vector<int> done(size_t(bands), 0);
  raster::RunBands(bands, [&](int band) {
    const int from = top + int(int64_t(rows) * band / bands), to = top + int(int64_t(rows) * (band + 1) / bands);
    done[size_t(band)] = MaterializeRows(pixels, pitchPixels, span, from, to);
  });
  for (int d : done) waitingRows_ -= d;
}

}  // namespace tw::d3d
