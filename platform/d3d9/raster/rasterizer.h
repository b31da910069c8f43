// Rasterizer: draws pre-transformed primitives into a render target.
//
// Pixel ownership (integer pixel centres, as Direct3D 9): pixel (x, y) has its centre at (x, y).
// A triangle owns a pixel whose centre lies inside it; a centre exactly on an edge belongs to the
// triangle only when that edge is a top edge (horizontal, with the triangle below it) or a left edge.
//
//        x=0   1   2   3
//   y=0   .   .   .   .      quad (0,0)-(3,2): the centres (0..2, 0..1) are drawn, six pixels;
//   y=1   .   .   .   .      the right edge x=3 and the bottom edge y=2 belong to the neighbours.
//   y=2   .   .   .   .
//
// SetState compiles the per-pixel path for a state (which stages, tests and blend run); Draw then
// draws each primitive by one named plan (plan.h), decided per primitive, never per pixel.
#pragma once

#include <cstdint>
#include <memory>

#include "d3d9/raster/plan.h"
#include "d3d9/raster/raster_types.h"
#include "d3d9/raster/shortcuts.h"

namespace tw::d3d::raster {

class Rasterizer {
 public:
  Rasterizer();
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // Pixels outside the viewport (clipped to the target) never change (a row routine may write back
  // up to seven pixels past a span's end as it read them). depth may be null.
  void SetTarget(const RenderTarget& target, const DepthBuffer* depth);
  void SetViewport(const Rect& viewport);
  // Copied; texture pointers must stay valid until the next SetState.
  void SetState(const PipelineState& state);

  // `count` vertices forming primitives of `topology`.
  void Draw(Topology topology, const Vertex* vertices, int count);
  // Vertices by index (16- or 32-bit); `indexCount` indices.
  void DrawIndexed(Topology topology, const Vertex* vertices, int vertexCount, const void* indices,
                   bool indices32, int indexCount);

  // Pixels that passed the alpha and depth tests and went through the write mask since
  // construction (benchmarks, tests), an empty mask included: COLORWRITEENABLE 0 changes no
  // channel, but its pixels are written as the mask lets them be and their depth is written.
  uint64_t PixelsWritten() const;
  // Pixels covered and run through the pixel stages since construction, written or not: those the
  // depth test fails and those of a primitive the alpha test rejects whole included.
  uint64_t PixelsShaded() const;
  // Of those, the pixels drawn by `plan`.
  uint64_t PixelsDrawn(Plan plan) const;
  // The pixels each shortcut below the plans drew (shortcuts.h), since construction.
  uint64_t PixelsByShortcut(Shortcut s) const;
  // Counts pixels drawn by a shortcut taken outside the rasterizer (the device's pending clear).
  void CountShortcut(Shortcut s, uint64_t pixels);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tw::d3d::raster
