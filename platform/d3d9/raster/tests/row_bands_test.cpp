// The worker pool behind RunBands: every band of every job runs once and RunBands returns only
// when all have, whether the workers are still spinning from the last job, asleep after a pause,
// or the caller itself has to sleep until a slow band ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "d3d9/raster/pixel_pipeline.h"
#include "d3d9/raster/row_bands.h"

namespace tw::test {
namespace {

using d3d::raster::RunBands;

// Runs a job of `bands` bands and checks that each ran once, and had finished, when RunBands returned.
void RunJob(int bands, std::chrono::microseconds bandTime, std::set<std::thread::id>* threads = nullptr) {
  std::vector<std::atomic<int>> runs(static_cast<size_t>(bands));
  std::mutex seen;
  RunBands(bands, [&](int i) {
    if (bandTime.count() > 0) std::this_thread::sleep_for(bandTime);
    if (threads) {
      std::lock_guard<std::mutex> lock(seen);
      threads->insert(std::this_thread::get_id());
    }
    runs[size_t(i)].fetch_add(1);
  });
  for (int i = 0; i < bands; ++i) ASSERT_EQ(runs[size_t(i)].load(), 1) << "band " << i << " of " << bands;
}

TEST(RowBands, EveryBandRunsOnceAndIsDoneWhenRunBandsReturns) {
  // Back to back, the workers still spinning from the job before.
  for (int job = 0; job < 300; ++job) RunJob(1 + job % 64, std::chrono::microseconds(0));
  // After pauses long enough for every worker to go to sleep: a job must wake them, or the caller
  // does every band.
  for (int job = 0; job < 10; ++job) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    RunJob(16, std::chrono::microseconds(job % 2 ? 0 : 50));
  }
  // Bands far longer than any spin: the caller sleeps for the last ones and the band that ends last
  // wakes it; the workers sleeping since the pause are woken and share the bands.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  std::set<std::thread::id> threads;
  RunJob(32, std::chrono::microseconds(2000), &threads);
  if (d3d::raster::RasterThreads() > 1) {
    EXPECT_GT(threads.size(), 1u) << "no worker took a band";
  }
}

// Which primitives go to the pool: one whose single-thread time is well above a hand-off's, the
// general plan's from a few thousand pixels; a glyph's or a sprite's never, nor a plain fill's
// of the same size.
TEST(RowBands, PrimitivesAreSplitByTheirPlansCostNotTheirSizeAlone) {
  if (d3d::raster::RasterThreads() < 2) GTEST_SKIP() << "one thread";
  d3d::raster::PixelPipeline p;
  d3d::raster::Primitive prim;
  prim.plan = d3d::raster::Plan::General;
  EXPECT_TRUE(d3d::raster::SplitsIntoBands(p, prim, 32, 6000));   // 80 tenths of a ns a pixel: 48 us
  EXPECT_FALSE(d3d::raster::SplitsIntoBands(p, prim, 32, 4000));  // 32 us
  EXPECT_FALSE(d3d::raster::SplitsIntoBands(p, prim, 8, 60000));  // too few rows for two bands
  prim.plan = d3d::raster::Plan::ConstantFill;
  EXPECT_FALSE(d3d::raster::SplitsIntoBands(p, prim, 32, 6000));
  EXPECT_TRUE(d3d::raster::SplitsIntoBands(p, prim, 512, 500000));
}

}  // namespace
}  // namespace tw::test
