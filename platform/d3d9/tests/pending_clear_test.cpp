// The pending clear's materialising, small areas on the calling thread and large ones in bands of
// rows on the rasterizer's workers, against a model: exactly the waiting tiles that meet the area
// take the row's colour, the rest of the buffer keeps its pixels, and the bookkeeping (Waits, Any)
// follows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "d3d9/pending_clear.h"
#include "d3d9/raster/row_bands.h"

namespace tw::test {
namespace {

using d3d::PendingClear;

struct Area {
  int left, top, right, bottom;
};

// Runs the materialisations in turn over a width x height buffer whose rows [clearTop, clearBottom)
// were cleared (two colours, so that a row's own colour is checked), comparing every pixel and tile
// with the model after each.
void Check(int width, int height, int clearTop, int clearBottom, const std::vector<Area>& areas, bool inBands,
           const char* what) {
  PendingClear pending;
  pending.Reset(width, height);
  const uint32_t kSentinel = 0xDEADBEEFu;
  std::vector<uint32_t> pixels(size_t(width) * height, kSentinel);
  const int mid = (clearTop + clearBottom) / 2;
  pending.ClearRows(clearTop, mid, 0xFF102030u);
  pending.ClearRows(mid, clearBottom, 0xFF405060u);
  const int tile = pending.TileWidth();
  // The model: which tiles still wait.
  std::vector<std::vector<bool>> waits(size_t(height), std::vector<bool>(size_t((width + tile - 1) / tile), false));
  for (int y = std::max(0, clearTop); y < std::min(height, clearBottom); ++y) waits[size_t(y)].assign(waits[size_t(y)].size(), true);
  for (const Area& a : areas) {
    pending.Materialize(pixels.data(), width, a.left, a.top, a.right, a.bottom, inBands);
    for (int y = std::max(0, a.top); y < std::min(height, a.bottom); ++y)
      for (int t = std::max(0, a.left) / tile; a.left < a.right && t <= (std::min(width, a.right) - 1) / tile; ++t)
        waits[size_t(y)][size_t(t)] = false;
    bool any = false;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool waiting = y >= clearTop && y < clearBottom && waits[size_t(y)][size_t(x / tile)];
        any = any || waiting;
        const bool written = y >= clearTop && y < clearBottom && !waiting;
        const uint32_t want = written ? (y < mid ? 0xFF102030u : 0xFF405060u) : kSentinel;
        ASSERT_EQ(pending.Waits(x, y), waiting) << what << ": tile at " << x << "," << y;
        ASSERT_EQ(pixels[size_t(y) * width + x], want) << what << ": pixel " << x << "," << y;
      }
    }
    ASSERT_EQ(pending.Any(), any) << what;
  }
}

TEST(PendingClear, MaterializesExactlyTheWaitingTilesAnAreaMeets) {
  struct Case {
    const char* what;
    int width, height, clearTop, clearBottom;
    std::vector<Area> areas;
  };
  const Case cases[] = {
      {"a small area", 200, 100, 0, 100, {{17, 5, 40, 9}}},
      {"an area reaching past the buffer", 200, 100, 10, 90, {{-5, -5, 30, 300}, {190, 95, 400, 120}}},
      {"an empty area", 200, 100, 0, 100, {{50, 50, 50, 60}, {60, 10, 40, 20}}},
      {"a whole small buffer", 200, 100, 0, 100, {{0, 0, 200, 100}}},
      // Large enough for bands: whole, after a smaller area wrote some of its tiles, and a band of
      // columns whose rows keep tiles waiting on both sides.
      {"a whole large buffer in bands", 1024, 600, 0, 600, {{0, 0, 1024, 600}}},
      {"bands over tiles already written", 1024, 600, 30, 570, {{100, 200, 300, 260}, {0, 0, 1024, 600}}},
      {"bands of columns in the middle", 1280, 720, 0, 720, {{333, 0, 947, 720}, {0, 700, 1280, 720}}},
  };
  // In bands where the caller allows them and the area is large, on the calling thread alone, and
  // with bands refused: the same pixels and tiles each time.
  for (bool inBands : {true, false}) {
    for (const Case& k : cases) Check(k.width, k.height, k.clearTop, k.clearBottom, k.areas, inBands, k.what);
  }
  d3d::raster::LimitRasterThreads(1);
  for (const Case& k : cases) Check(k.width, k.height, k.clearTop, k.clearBottom, k.areas, true, k.what);
  d3d::raster::LimitRasterThreads(64);
}

}  // namespace
}  // namespace tw::test
