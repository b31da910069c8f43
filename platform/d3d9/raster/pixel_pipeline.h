// The per-pixel path compiled from a PipelineState and the current target.
//
// Compile decides once which stages run (sampling per stage, texture stages, specular add, alpha
// test, depth test and write, blend and write mask) and which span routines are usable. Prepare
// then gives each set-up primitive its span routine: a constant-colour fill when nothing varies
// across the primitive, a textured fast path for point-sampled MODULATE/SELECTARG1 with a constant
// diffuse colour, no depth test and at most an interval alpha test (any function but NOTEQUAL),
// or the general chunked path otherwise. A linear filter counts as point sampling for a primitive
// whose every covered pixel centre lands on a texel centre (within 1/1024 texel, no rotation):
// there each bilinear weight rounds to 0 or 256, so the filter returns the texel point sampling
// reads. This is the sprite's and the font object's case, quads drawn texel for pixel.
// Without a texture, a stage that passes the interpolated diffuse colour through (MODULATE or
// SELECTARG by the opaque white an absent texture reads) with no test and no blend stores the
// interpolated colours directly.
#pragma once

#include <cstdint>

#include "d3d9/raster/alpha_test.h"
#include "d3d9/raster/blend.h"
#include "d3d9/raster/depth.h"
#include "d3d9/raster/primitive.h"
#include "d3d9/raster/raster_types.h"
#include "d3d9/raster/sampler.h"
#include "d3d9/raster/shade_rows.h"
#include "d3d9/raster/texture_stages.h"

namespace tw::d3d::raster {

class PixelPipeline {
 public:
  void Compile(const PipelineState& state, const RenderTarget& target, const DepthBuffer* depth);
  // Picks prim.span (and what it needs); false when the primitive draws nothing.
  bool Prepare(Primitive& prim) const;

  // Shades one fragment run through the stages, specular add and alpha test (no depth, no write).
  void Shade(const Primitive& prim, Fragments& f) const;

  // The compiled state, read by the span routines.
  PipelineState state;
  RenderTarget target;
  DepthBuffer depth;
  double depthScale = 0;
  DepthTestFn depthTest = nullptr;    // null: no test
  DepthWriteFn depthWrite = nullptr;  // null: no write
  bool useDepth = false;              // depth is interpolated for the test or the write
  CompiledStages stages;
  SampleFn sample[2][3] = {};  // [stage][magnified, minified, point with the same addressing]
  AlphaTestFn alphaTest = nullptr;
  BlendState blend;
  MergeFn merge = nullptr;
  bool blendSrcAlpha = false;   // the blend is SrcAlpha, InvSrcAlpha, Add
  bool fastTextured = false;    // the textured fast path applies when the primitive allows it
  bool fastLinear[2] = {false, false};
  bool fastDiffuse = false;     // untextured, unblended, untested: the diffuse colour is stored
  bool diffuseColor = false, diffuseAlpha = false;  // ... its colour channels, its alpha (else 255s)  // [minified]: that filter is linear (fast only at texel centres)
  uint32_t fastTexelOr = 0;     // ORed into fast-path texels (X8R8G8B8 textures, diffuse-only alpha)
  bool fastAlphaModulate = false, fastColorModulate = false;
  ShadeRowFn shadeRow[2][2] = {};  // [modulate][blend]
  ShadeRow16Fn shadeRow16[2][2] = {};  // the same over A4R4G4B4 texels
  GatherFn gather = nullptr;       // stage 0's texture format
  bool fastRows32 = false;         // stage 0's texels are 32-bit words the rows can read in place
  bool fastRows16 = false;         // stage 0's texels are A4R4G4B4 words the rows can read in place
  int fastAlphaLo = 0, fastAlphaHi = 255;  // the alpha test as an interval
  mutable uint64_t written = 0;
  mutable uint64_t shaded = 0;  // pixels handed to the span routines
};

}  // namespace tw::d3d::raster
