// Span routines; see spans.h.
#include "d3d9/raster/spans.h"

#include <algorithm>

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/interpolate.h"
#include "d3d9/raster/pixel_blocks.h"
#include "d3d9/raster/simd.h"

namespace tw::d3d::raster {
namespace {

// Shades one row of a primitive from x0 up to but not including x1. GeneralSpan and
// DepthPassedSpan share StagedSpan, which carries the row through depth, shading and merge in one
// Fragments, at most kChunk pixels at a time. DepthTestedSpan settles the whole row's depth first,
// then hands the row to prim.colorSpan or starts it over in GeneralSpan. The diffuse and constant
// routines skip the stages and go straight to the target row.
uint32_t* TargetRow(const PixelPipeline& p, int y) { return p.target.pixels + size_t(y) * p.target.pitchPixels; }

// A span's pixels through the stages, by chunks. Without kDepthStages the depth is neither tested
// nor written: the caller has done both for the whole row.
template <bool kDepthStages>
void StagedSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  Fragments f;
  f.y = y;
  uint32_t* row = TargetRow(p, y);
  for (int x = x0; x < x1; x += kChunk) {
    f.x0 = x;
    f.n = std::min(kChunk, x1 - x);
    // The depth test clears flags in f.live, so each chunk has to start with them all set again.
    std::fill(f.live, f.live + f.n, uint8_t(1));
    if (kDepthStages && p.useDepth) {
      InterpolateDepth(prim, f, p.depthScale);
      if (p.depthTest) {
        p.depthTest(p.depth, f);
        // No pixel is left, so the chunk is neither shaded nor written to depth.
        if (std::find(f.live, f.live + f.n, uint8_t(1)) == f.live + f.n) continue;
      }
    }
    p.Shade(prim, f);
    if (kDepthStages && p.depthWrite) p.depthWrite(p.depth, f);
    // Counted under General even when the span is the fallback of another plan.
    p.drawn[int(Plan::General)] += p.merge(p.blend, f, row + x);
  }
}

}  // namespace

void GeneralSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  StagedSpan<true>(p, prim, y, x0, x1);
}

void DepthPassedSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  StagedSpan<false>(p, prim, y, x0, x1);
}

void DepthTestedSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  Fragments f;
  f.y = y;
  constexpr int kRowDepths = 4096;
  if (x1 - x0 <= kRowDepths) {
    // The row's depths computed once: tested, then written when every pixel passes.
    uint32_t depths[kRowDepths];
    InterpolateDepthRow(prim, y, x0, x1, p.depthScale, depths);
    // Nothing has been written yet, so GeneralSpan can test the row afresh. Writing any depth
    // before the whole row has passed would make that second test compare pixels with their own
    // depths.
    if (p.depthRowTest && !p.depthRowTest(p.depth, y, x0, x1 - x0, depths)) return GeneralSpan(p, prim, y, x0, x1);
    if (p.depthRowWrite) p.depthRowWrite(p.depth, y, x0, x1 - x0, depths);
    return prim.colorSpan(p, prim, y, x0, x1);
  }
  if (p.depthTest) {
    for (int x = x0; x < x1; x += kChunk) {  // the general plan's runs: the same depths
      f.x0 = x;
      f.n = std::min(kChunk, x1 - x);
      std::fill(f.live, f.live + f.n, uint8_t(1));
      InterpolateDepth(prim, f, p.depthScale);
      p.depthTest(p.depth, f);
      if (std::find(f.live, f.live + f.n, uint8_t(0)) != f.live + f.n) return GeneralSpan(p, prim, y, x0, x1);
    }
  }
  if (p.depthWrite) {
    // Every pixel has passed by now, so one fill of the flags serves all chunks.
    std::fill(f.live, f.live + kChunk, uint8_t(1));
    for (int x = x0; x < x1; x += kChunk) {
      f.x0 = x;
      f.n = std::min(kChunk, x1 - x);
      InterpolateDepth(prim, f, p.depthScale);
      p.depthWrite(p.depth, f);
    }
  }
  prim.colorSpan(p, prim, y, x0, x1);
}

void DiffuseSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  // What white modulated by the diffuse colour, or selected, gives; then the stored alpha.
  const uint32_t mask = (p.diffuseAlpha ? 0xFF000000u : 0) | (p.diffuseColor ? 0x00FFFFFFu : 0);
  // Channels missing from mask come in as ones through ~mask, as in white: with diffuseColor
  // alone, mask is 0x00FFFFFF and ~mask sets alpha to 255.
  InterpolateDiffuseRow(prim, y, x0, x1, mask, ~mask | p.blend.forceAlpha, TargetRow(p, y) + x0);
  p.drawn[int(prim.plan)] += x1 - x0;
}

void ConstantFillSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  uint32_t* row = TargetRow(p, y);
  const uint32_t c = prim.constantColor | p.blend.forceAlpha;
  FillWords(row + x0, x1 - x0, c);
  p.drawn[int(prim.plan)] += x1 - x0;
}

void ConstantSrcAlphaSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  uint32_t* row = TargetRow(p, y);
  const uint32_t c = prim.constantColor, fill = p.blend.destAlphaFill, force = p.blend.forceAlpha;
  int x = WithBlocks([&]<class B>() {
    const typename B::Block block = B::Gather(c, c, c, c);
    int i = x0;
    // fill goes into the destination before the blend reads it, force into the result. For x0 = 10
    // and x1 = 17 this loop does pixels 10 to 13 and returns 14, leaving 14 to 16 to the loop
    // below.
    for (; i + 4 <= x1; i += 4) B::Store(row + i, B::Or(B::BlendSrcAlpha(block, B::Or(B::Load(row + i), fill)), force));
    return i;
  });
  for (; x < x1; ++x) row[x] = BlendSrcAlpha(c, row[x] | fill) | force;
  p.drawn[int(prim.plan)] += x1 - x0;
}

void ConstantMergeSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  Fragments f;
  f.y = y;
  // Filled once for all chunks, which relies on merge leaving f.color and f.live unchanged.
  std::fill(f.color, f.color + kChunk, prim.constantColor);
  std::fill(f.live, f.live + kChunk, uint8_t(1));
  uint32_t* row = TargetRow(p, y);
  for (int x = x0; x < x1; x += kChunk) {
    f.x0 = x;
    f.n = std::min(kChunk, x1 - x);
    p.drawn[int(prim.plan)] += p.merge(p.blend, f, row + x);
  }
}

}  // namespace tw::d3d::raster
