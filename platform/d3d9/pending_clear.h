// PendingClear: the parts of a back buffer that wait for a clear colour. A Clear of whole rows
// only records the colour of each row; a draw writes the colour into the tiles it may touch
// first (Materialize), and Present shows a waiting tile as its colour, so a frame that is cleared
// and presented writes each pixel once, into the screen. A row is split into at most 64 tiles of
// TileWidth() columns, one bit each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw::d3d {

class PendingClear {
 public:
  void Reset(int width, int height);

  bool Any() const { return waitingRows_ > 0; }
  int TileWidth() const { return tileWidth_; }
  uint64_t RowMask(int y) const { return masks_[size_t(y)]; }
  uint64_t FullMask() const { return full_; }
  uint32_t RowColor(int y) const { return colors_[size_t(y)]; }
  bool Waits(int x, int y) const { return (masks_[size_t(y)] >> (x / tileWidth_)) & 1; }

  // Rows [top, bottom) wait for `color` across their whole width.
  void ClearRows(int top, int bottom, uint32_t color);
  // Writes the waiting colour into the tiles that meet [left, right) x [top, bottom) of `pixels`;
  // with `inBands`, a large area in bands of rows on the rasterizer's worker threads (for a draw of
  // a few large primitives, which the same workers shade right after).
  void Materialize(uint32_t* pixels, int pitchPixels, int left, int top, int right, int bottom, bool inBands = false);

 private:
  // Materialize for the tiles in `span` of rows [top, bottom); returns the rows left with none waiting.
  int MaterializeRows(uint32_t* pixels, int pitchPixels, uint64_t span, int top, int bottom);

  int width_ = 0, height_ = 0, tileWidth_ = 1;
  uint64_t full_ = 0;
  std::vector<uint64_t> masks_;   // a bit a waiting tile
  std::vector<uint32_t> colors_;  // the row's colour while any of its bits is set
  int waitingRows_ = 0;
};

}  // namespace tw::d3d
