// The span routines of the plans (plan.h). Each shades x0 <= x < x1 of row y and counts the
// pixels it writes under prim.plan (GeneralSpan under Plan::General); the textured ones hand rows
// that need addressing to GeneralSpan.
#pragma once

#include "d3d9/raster/pixel_pipeline.h"

namespace tw::d3d::raster {

// Every state: interpolation, sampling, stages, tests, blend, in runs of kChunk pixels.
void GeneralSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1);
// prim.constantColor over the span: stored, blended SrcAlpha/InvSrcAlpha, or merged generally.
void ConstantFillSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1);
void ConstantSrcAlphaSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1);
void ConstantMergeSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1);
// The interpolated diffuse colour as the stage passes it (Plan::Diffuse), stored.
void DiffuseSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1);
// The general plan's shading of a span whose every pixel has passed the depth test and had its
// depth written (the depth-tested plan's fallback): stages, blend and store, no depth.
void DepthPassedSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1);
// Plan::DepthTested: tests the row's depth; when every pixel passes, writes it and calls
// prim.colorSpan (whose fallback is then DepthPassedSpan, the depth being done), else GeneralSpan.
void DepthTestedSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1);
}  // namespace tw::d3d::raster
