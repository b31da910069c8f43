// Rasterizer: primitive assembly over the setup stages; see rasterizer.h for pixel ownership.
//
// The stages, one file each: TriangleSetup (culling, fill mode, edges, rectangles), LineSetup
// (lines, points), Interpolate (planes and per-pixel values), Sampler (formats, addressing,
// filters), TextureStages, AlphaTest, Depth, Blend (blend, write mask, store). PixelPipeline
// compiles a state into those stages and picks each primitive's plan (plan.h); Spans holds the
// plans' row routines (ShadeRows and PixelBlocks are their arithmetic, four or eight pixels at a
// time, over the vector units of Simd).
//
// Consecutive list triangles, or an even strip triangle and the odd one after it, that split an
// axis-aligned rectangle are drawn as that rectangle.
// Triangle strips keep their first vertex first and swap the other two on odd triangles, so that
// every triangle of a strip has the winding of the first; fans draw (v[i+1], v[i+2], v[0]), whose
// first vertex gives the flat colour.
#include "d3d9/raster/rasterizer.h"

#include <algorithm>

#include "d3d9/raster/line_setup.h"
#include "d3d9/raster/pixel_pipeline.h"
#include "d3d9/raster/simd.h"
#include "d3d9/raster/triangle_setup.h"

namespace tw::d3d::raster {

struct Rasterizer::Impl {
  RenderTarget target;
  DepthBuffer depth;
  bool hasDepth = false;
  Rect viewport{0, 0, 0, 0};
  bool viewportSet = false;
  PipelineState state;
  PixelPipeline pipeline;
  uint64_t drawnBefore[kPlanCount] = {};  // pixels counted by earlier compiled pipelines
  uint64_t shadedBefore = 0;
  uint64_t takenBefore[kShortcutCount] = {};  // ... and by their shortcuts

  void Recompile() {
    for (int i = 0; i < kPlanCount; ++i) drawnBefore[i] += pipeline.drawn[i], pipeline.drawn[i] = 0;
    for (int i = 0; i < kShortcutCount; ++i) takenBefore[i] += pipeline.taken[i], pipeline.taken[i] = 0;
    shadedBefore += pipeline.shaded;
    pipeline.shaded = 0;
    pipeline.Compile(state, target, hasDepth ? &depth : nullptr);
  }

  Rect Clip() const {
    Rect r{0, 0, target.pixels ? target.width : 0, target.pixels ? target.height : 0};
    if (viewportSet) {
      r.left = std::max(r.left, viewport.left);
      r.top = std::max(r.top, viewport.top);
      r.right = std::min(r.right, viewport.right);
      r.bottom = std::min(r.bottom, viewport.bottom);
    }
    if (pipeline.useDepth) {  // never touch depth outside its buffer
      r.right = std::min(r.right, depth.width);
      r.bottom = std::min(r.bottom, depth.height);
    }
    return r;
  }

  // fetch(i) -> const Vertex* or null when index i names no vertex.
  template <class Fetch>
  void Assemble(Topology topology, int count, Fetch fetch) {
    const Rect clip = Clip();
    if (clip.left >= clip.right || clip.top >= clip.bottom || count <= 0) return;
    const PixelPipeline& p = pipeline;
    RectangleRun run;
    auto triangle = [&](int i0, int i1, int i2) {
      const Vertex *a = fetch(i0), *b = fetch(i1), *c = fetch(i2);
      if (a && b && c) DrawTriangle(p, clip, *a, *b, *c);
    };
    auto line = [&](int i0, int i1) {
      const Vertex *a = fetch(i0), *b = fetch(i1);
      if (a && b) DrawLine(p, clip, *a, *b, *a, state.lastPixel);
    };
    switch (topology) {
      case Topology::PointList:
        for (int i = 0; i < count; ++i)
          if (const Vertex* v = fetch(i)) DrawPoint(p, clip, *v, *v);
        break;
      case Topology::LineList:
        for (int i = 0; i + 1 < count; i += 2) line(i, i + 1);
        break;
      case Topology::LineStrip:
        for (int i = 0; i + 1 < count; ++i) line(i, i + 1);
        break;
      case Topology::TriangleList:
        for (int i = 0; i + 2 < count;) {
          if (i + 5 < count) {  // two triangles of a quad drawn as one rectangle when they are one
            const Vertex* first[3] = {fetch(i), fetch(i + 1), fetch(i + 2)};
            const Vertex* second[3] = {fetch(i + 3), fetch(i + 4), fetch(i + 5)};
            bool all = first[0] && first[1] && first[2] && second[0] && second[1] && second[2];
            if (all && p.Uses(Shortcut::RectangleFit) && DrawRectangle(p, clip, first, second, run)) {
              i += 6;
              continue;
            }
          }
          triangle(i, i + 1, i + 2);
          i += 3;
        }
        break;
      case Topology::TriangleStrip:
        for (int i = 0; i + 2 < count;) {
          if (i % 2 == 0 && i + 3 < count) {  // an even triangle and the odd one after it: a quad
            const Vertex* first[3] = {fetch(i), fetch(i + 1), fetch(i + 2)};
            const Vertex* second[3] = {fetch(i + 1), fetch(i + 3), fetch(i + 2)};
            bool all = first[0] && first[1] && first[2] && second[1];
            if (all && p.Uses(Shortcut::RectangleFit) && DrawRectangle(p, clip, first, second, run)) {
              i += 2;
              continue;
            }
          }
          if (i % 2 == 0) triangle(i, i + 1, i + 2);
          else triangle(i, i + 2, i + 1);
          ++i;
        }
        break;
      case Topology::TriangleFan:
        for (int i = 0; i + 2 < count; ++i) triangle(i + 1, i + 2, 0);
        break;
    }
  }
};

namespace {

// The largest of n indices (0 when n <= 0).
#if defined(TW_RASTER_X86)
template <class Index>
__attribute__((target("avx2"))) uint32_t LargestIndexAvx2(const Index* index, int n) {
  constexpr int kLanes = 32 / sizeof(Index);
  __m256i most = _mm256_setzero_si256();
  int i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const __m256i some = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i));
    most = sizeof(Index) == 2 ? _mm256_max_epu16(most, some) : _mm256_max_epu32(most, some);
  }
  alignas(32) Index lanes[kLanes];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), most);
  uint32_t largest = 0;
  for (Index l : lanes) largest = std::max<uint32_t>(largest, l);
  for (; i < n; ++i) largest = std::max<uint32_t>(largest, index[i]);
  return largest;
}
#endif

template <class Index>
uint32_t LargestIndex(const Index* index, int n) {
#if defined(TW_RASTER_X86)
  if (HasAvx2()) return LargestIndexAvx2(index, n);
#endif
  uint32_t largest = 0;
  for (int i = 0; i < n; ++i) largest = std::max<uint32_t>(largest, index[i]);
  return largest;
}

}  // namespace

Rasterizer::Rasterizer() : impl_(std::make_unique<Impl>()) { impl_->Recompile(); }
Rasterizer::~Rasterizer() = default;

void Rasterizer::SetTarget(const RenderTarget& target, const DepthBuffer* depth) {
  impl_->target = target;
  impl_->hasDepth = depth != nullptr;
  if (depth) impl_->depth = *depth;
  impl_->Recompile();
}

void Rasterizer::SetViewport(const Rect& viewport) {
  impl_->viewport = viewport;
  impl_->viewportSet = true;
}

void Rasterizer::SetState(const PipelineState& state) {
  impl_->state = state;
  impl_->Recompile();
}

void Rasterizer::Draw(Topology topology, const Vertex* vertices, int count) {
  if (!vertices) return;
  impl_->Assemble(topology, count, [&](int i) { return &vertices[i]; });
}

void Rasterizer::DrawIndexed(Topology topology, const Vertex* vertices, int vertexCount, const void* indices,
                             bool indices32, int indexCount) {
  if (!vertices || !indices || vertexCount <= 0) return;
  // Each width its own assembly; when every index names a vertex (as a sprite's do), one that
  // checks none of them.
  auto assemble = [&](const auto* index) {
    if (LargestIndex(index, indexCount) < uint32_t(vertexCount)) {
      impl_->Assemble(topology, indexCount, [=](int i) -> const Vertex* { return &vertices[index[i]]; });
      return;
    }
    impl_->Assemble(topology, indexCount, [=](int i) -> const Vertex* {
      return index[i] < uint32_t(vertexCount) ? &vertices[index[i]] : nullptr;
    });
  };
  if (indices32) assemble(static_cast<const uint32_t*>(indices));
  else assemble(static_cast<const uint16_t*>(indices));
}

uint64_t Rasterizer::PixelsWritten() const {
  uint64_t sum = 0;
  for (int i = 0; i < kPlanCount; ++i) sum += PixelsDrawn(Plan(i));
  return sum;
}

uint64_t Rasterizer::PixelsDrawn(Plan plan) const {
  return impl_->drawnBefore[int(plan)] + impl_->pipeline.drawn[int(plan)];
}
uint64_t Rasterizer::PixelsByShortcut(Shortcut s) const {
  return impl_->takenBefore[int(s)] + impl_->pipeline.taken[int(s)];
}
void Rasterizer::CountShortcut(Shortcut s, uint64_t pixels) { impl_->pipeline.Took(s, pixels); }

uint64_t Rasterizer::PixelsShaded() const { return impl_->shadedBefore + impl_->pipeline.shaded; }

}  // namespace tw::d3d::raster
