// A run of up to kChunk horizontally adjacent pixels of one row on their way through the stages.
//
// Each stage reads and writes whole arrays; `live` marks the pixels still alive (depth and alpha
// tests clear it). Stages handle every pixel of the run whether live or not; only the depth write
// and the colour write look at `live`.
#pragma once

#include <cstdint>

namespace tw::d3d::raster {

constexpr int kChunk = 64;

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
