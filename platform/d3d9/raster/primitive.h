// What setup hands to the pixel stages: attribute planes over the target and a span callback.
//
// Setup (triangles, lines, points) reduces every primitive to a Primitive: one plane per
// attribute, a(x, y) = c + dx*x + dy*y with (x, y) a pixel centre in target pixels. Lines use
// planes that vary along their major axis only. When the corners' rhw differ (and are all
// positive) the planes of u, v and the colours hold attribute * rhw and the stages divide by the
// rhw plane per pixel (perspective-correct); otherwise they hold the attributes themselves. z is
// always interpolated linearly on screen. Colours are in 0..255 units per channel.
// Rows of covered pixels are then passed to the span function, left to right.
#pragma once

#include <cstdint>

#include "d3d9/raster/plan.h"

namespace tw::d3d::raster {

struct Plane {
  double c = 0, dx = 0, dy = 0;
  double At(double x, double y) const { return c + dx * x + dy * y; }
};

class PixelPipeline;
struct Primitive;
// Shades the pixels x0 <= x < x1 of row y, all of them inside the clip rectangle.
using SpanFn = void (*)(const PixelPipeline&, const Primitive&, int y, int x0, int x1);
// Shades the rows top <= y < bottom, each from x0 to x1: what calling the span function for each
// of them does, with the per-primitive work done once.
using RowsFn = void (*)(const PixelPipeline&, const Primitive&, int top, int bottom, int x0, int x1);

struct Primitive {
  bool perspective = false;
  Plane z, rhw, u, v;
  Plane diffuse[4], specular[4];  // channels in the order a, r, g, b
  bool diffuseConstant = true, specularConstant = true;  // then the packed values below are used
  uint32_t diffuseValue = 0xFFFFFFFF, specularValue = 0;
  double refX = 0, refY = 0;  // a point inside the primitive, where the texture footprint is judged
  // The pixel centres the primitive may cover lie in [minX, maxX] x [minY, maxY] (when known).
  bool boundsKnown = false;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  // Per stage: the texture is minified (minFilter) or not (magFilter) at refX, refY; for the whole
  // primitive when it is affine.
  bool minify[2] = {false, false};
  // Per stage: the chosen filter is linear but reads one whole texel at every covered pixel centre,
  // so point sampling gives the same texels (see PixelPipeline::Prepare).
  bool pointSample[2] = {false, false};
  // Filled by PixelPipeline::Prepare for the plan it picks.
  Plan plan = Plan::General;
  uint32_t constantColor = 0;  // the final colour when nothing varies across the primitive
  uint32_t modulate = 0xFFFFFFFF;  // the textured plans' multiplier
  SpanFn span = nullptr;
  RowsFn rows = nullptr;  // null: call span row by row
  SpanFn colorSpan = nullptr;  // Plan::DepthTested: the colour plan's span
  // What a textured span hands the runs it cannot shade: GeneralSpan; under Plan::DepthTested,
  // whose rows reach the colour span tested and with their depth written, DepthPassedSpan (the
  // general span would test again against the depth just written).
  SpanFn fallback = nullptr;
};

}  // namespace tw::d3d::raster
