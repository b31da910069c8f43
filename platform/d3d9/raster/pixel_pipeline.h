// The per-pixel path compiled from a PipelineState and the current target.
//
// Compile sets up once the stages that run (sampling per stage, texture stages, specular add,
// alpha test, depth test and write, blend and write mask) and the facts about the state the
// plans read. Prepare then judges each set-up primitive's texture footprint and gives it the
// plan ChoosePlan picks (see plan.h), and the span routine of that plan.
// Minification or magnification: an affine primitive's footprint is the same at every pixel and
// is judged once; a perspective one's (rhw varying) is judged at every pixel when the two filters
// differ, as Direct3D does.
// A linear filter counts as point sampling for a primitive whose every covered pixel centre
// lands on a texel centre (within 1/1024 texel, no rotation): there each bilinear weight rounds
// to 0 or 256, so the filter returns the texel point sampling reads. This is the sprite's and the
// font object's case, quads drawn texel for pixel.
#pragma once

#include <cstdint>

#include "d3d9/raster/alpha_test.h"
#include "d3d9/raster/blend.h"
#include "d3d9/raster/depth.h"
#include "d3d9/raster/plan.h"
#include "d3d9/raster/primitive.h"
#include "d3d9/raster/raster_types.h"
#include "d3d9/raster/sampler.h"
#include "d3d9/raster/shade_rows.h"
#include "d3d9/raster/shortcuts.h"
#include "d3d9/raster/texture_stages.h"

namespace tw::d3d::raster {

class PixelPipeline {
 public:
  void Compile(const PipelineState& state, const RenderTarget& target, const DepthBuffer* depth);
  // Picks prim's plan and its span routine (and what they need); false when the primitive draws
  // nothing. With `planKnown`, prim holds what Prepare chose for a primitive with the same
  // colours, z, rhw and perspective, told apart only by u and v: only the texture footprint is
  // judged again, since ChoosePlan reads none of what differs.
  bool Prepare(Primitive& prim, bool planKnown = false) const;
  // What Prepare judges first: per texture stage whether prim minifies it, and whether its linear
  // filter reads whole texels (prim's bounds known). With `stepsKnown`, prim.minify holds the
  // choice for an affine primitive whose u and v planes have the same steps, and is kept. Returns
  // whether any stage reads a texture.
  bool JudgeFootprint(Primitive& prim, bool stepsKnown) const;
  // What JudgeFootprint(prim, true) gives stage 0's prim.pointSample for an affine primitive each
  // of whose pixel centres is known to land exactly on a texel centre (LinearReadsWholeTexels
  // holding for it).
  bool PointSamplesOnTexelCentres(const Primitive& prim) const;
  // The plan for a prepared primitive (footprint judged); `varies` is false when every pixel of
  // it gets the same colour, prim.constantColor. For Plan::DepthTested, *color is the plan that
  // shades the colours. The one place a plan is decided.
  Plan ChoosePlan(const Primitive& prim, bool varies, Plan* color) const;

  // Shades one fragment run through the stages, specular add and alpha test (no depth, no write).
  void Shade(const Primitive& prim, Fragments& f) const;

  // The compiled state, read by the span routines.
  PipelineState state;
  RenderTarget target;
  DepthBuffer depth;
  double depthScale = 0;
  DepthTestFn depthTest = nullptr;    // null: no test
  DepthWriteFn depthWrite = nullptr;  // null: no write
  DepthRowTestFn depthRowTest = nullptr;    // depthTest over a row's depths
  DepthRowWriteFn depthRowWrite = nullptr;  // depthWrite of a row's depths
  bool useDepth = false;              // depth is interpolated for the test or the write
  CompiledStages stages;
  SampleFn sample[2][3] = {};  // [stage][magnified, minified, point with the same addressing]
  AlphaTestFn alphaTest = nullptr;
  BlendState blend;
  MergeFn merge = nullptr;
  bool blendSrcAlpha = false;   // the blend is SrcAlpha, InvSrcAlpha, Add

  // Facts about the state that ChoosePlan reads.
  bool stageTexturesDiffuse = false;  // stage 0 modulates or selects the texture by the diffuse colour
  bool stagePassesDiffuse = false;    // stage 0, without a texture, passes the diffuse colour through
  bool colorModulate = false, alphaModulate = false;  // ... its colour, its alpha is a product (else selected)
  bool diffuseColor = false, diffuseAlpha = false;    // the diffuse colour's channels, alpha pass (else 255s)
  bool alphaInterval = true;          // the alpha test passes an interval of alphas, [alphaLo, alphaHi]
  int alphaLo = 0, alphaHi = 255;
  bool linearFilter[2] = {false, false};  // stage 0's [magnification, minification] filter is linear

  // What the textured plans run.
  uint32_t texelOr = 0;          // ORed into texels (X8R8G8B8 textures, diffuse-only alpha)
  ShadeRowFn shadeRow[2][2] = {};      // [modulate][blend]
  ShadeRow16Fn shadeRow16[2][2] = {};  // the same over A4R4G4B4 texels
  ShadeRows32Fn shadeRows[2][2] = {};  // shadeRow over rows of 32-bit texels
  GatherFn gather = nullptr;     // stage 0's texture format
  bool texelRows32 = false;      // stage 0's texels are 32-bit words the rows can read in place
  bool texelRows16 = false;      // stage 0's texels are A4R4G4B4 words the rows can read in place

  // The shortcuts below the plans (shortcuts.h) this state may take: ShortcutsOn() when compiled.
  uint32_t shortcuts = kAllShortcuts;
  bool Uses(Shortcut s) const { return (shortcuts >> int(s)) & 1; }
  // Counts `pixels` drawn by shortcut s.
  void Took(Shortcut s, uint64_t pixels) const { taken[int(s)] += pixels; }

  mutable uint64_t drawn[kPlanCount] = {};  // pixels written by each plan
  mutable uint64_t taken[kShortcutCount] = {};  // pixels drawn by each shortcut
  mutable uint64_t shaded = 0;  // covered pixels, handed to the span routines or rejected whole by the alpha test
};

}  // namespace tw::d3d::raster
