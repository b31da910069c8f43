// A run of up to kChunk horizontally adjacent pixels of one row on their way through the stages.
//
// Each stage reads and writes whole arrays; `live` marks the pixels still alive (depth and alpha
// tests clear it). Stages handle every pixel of the run whether live or not; only the depth write
// and the colour write look at `live`.
#pragma once

#include <cstdint>

namespace tw::d3d::raster {

constexpr int kChunk = 64;

// Texture coordinates are anchored: pixel x's u is At(a, y) + dx * (x - a), with a its anchor, the
// multiple of kChunk at or before it, and v likewise; so a pixel's coordinates are the same in
// whichever span or run it is shaded (a rectangle's rows and its triangles' spans, which start
// elsewhere, give the same texels). A run that reads coordinates stays inside one anchor's span.
inline int UVAnchor(int x) { return x & ~(kChunk - 1); }
// The end of the run from x: the next anchor, or `end` before it.
inline int UVRunEnd(int x, int end) { return UVAnchor(x) + kChunk < end ? UVAnchor(x) + kChunk : end; }

struct Fragments {
  int y = 0, x0 = 0, n = 0;
  double u[kChunk], v[kChunk];  // texture coordinates, 1.0 = the texture's width or height
  uint32_t diffuse[kChunk], specular[kChunk];
  uint32_t texel[2][kChunk];    // the sample of each stage's texture
  uint32_t color[kChunk];       // the stages' result, then the colour to blend
  uint32_t depth[kChunk];       // the pixels' depth in the depth buffer's units
  uint8_t live[kChunk];
};

}  // namespace tw::d3d::raster
