// Large primitives shaded in bands of rows on several threads.
//
// Why threads: a primitive covering much of a large target off the demos' paths (Gouraud, depth
// tested, linearly filtered, blended) costs several nanoseconds a pixel in arithmetic, far more
// than one core's share of memory bandwidth, so one thread cannot fill at memcpy's pace; rows are
// independent, so bands of them scale with the cores. Small primitives (glyphs, sprites, tiles)
// stay on the calling thread and pay nothing: a primitive is split only when its estimated
// single-thread time is well above the cost of waking the workers.
// Determinism: a pixel's value depends only on the primitive, its row and the target and depth
// under it (rows are shaded whole, from their own left end), never on the thread or the order, so
// the result is bit for bit the one-thread result. Each band counts its pixels in a copy of the
// pipeline; the counts are added when every band is done, before ShadeBands returns.
#pragma once

#include <cstdint>
#include <functional>

#include "d3d9/raster/pixel_pipeline.h"
#include "d3d9/raster/primitive.h"

namespace tw::d3d::raster {

// The most threads a large primitive is split over (the calling one included); each primitive
// takes as many of them as give each a share of its work well above the cost of the hand-off.
int RasterThreads();
// From now on (process-wide): 1 shades every primitive on its calling thread; more splits a
// primitive into bands for that many threads (any of the pool's workers may take them).
void LimitRasterThreads(int threads);
// The pool's size, 1 to 64 threads with the calling one (TEXTWAYS_RASTER's Threads), in place of
// the CPUs the process may run on; read once, when the pool starts.
void RequestRasterThreads(int threads);
// The CPUs the process may run on (sched_getaffinity), at most 8: the pool's size by default.
int ProcessCpuThreads();

// band(i) for every i in [0, bands), on this thread and the pool's workers (on this thread alone when
// one thread is allowed or another job holds the pool); returns when all are done. For other work in
// rows, such as a large Present.
void RunBands(int bands, const std::function<void(int)>& band);

// Whether ShadeBands splits `rows` rows of about `pixels` pixels drawn by prim.plan.
bool SplitsIntoBands(const PixelPipeline& p, const Primitive& prim, int rows, int64_t pixels);

// Calls shade(pipeline, top', bottom') over [top, bottom), in one call on this thread or in bands
// on several when `pixels` (the primitive's covered pixels, about) drawn by prim.plan are many.
void ShadeBands(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int64_t pixels,
                const std::function<void(const PixelPipeline&, int, int)>& shade);

}  // namespace tw::d3d::raster
