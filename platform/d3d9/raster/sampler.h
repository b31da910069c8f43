// Texture sampling: texel formats, addressing modes and point or linear filtering of level 0.
//
// Texel (i, j) covers [i, i + 1) x [j, j + 1) in texel units, so u = (i + 0.5) / width is its
// centre. Point filtering takes the texel under (u * width, v * height); linear filtering weighs
// the four texels around (u * width - 0.5, v * height - 0.5) with 8-bit fractions. Addressing maps
// texel indices outside the level: wrap repeats, mirror reflects every repeat, clamp holds the edge
// texel, border reads the sampler's border colour, mirror-once reflects once around 0 and clamps.
#pragma once

#include <cstdint>

#include "d3d9/raster/raster_types.h"

namespace tw::d3d::raster {

// Samples n pixels' coordinates into packed 0xAARRGGBB texels.
using SampleFn = void (*)(const TextureLevel& level, const SamplerState& sampler, const double* u,
                          const double* v, int n, uint32_t* out);

// The sampling routine for a level's format and the sampler's addressing with `filter`.
SampleFn ChooseSampler(const TextureLevel& level, const SamplerState& sampler, TextureFilter filter);

// Point samples the texels (x[k], y[k]) for k < n, all inside the level (no addressing); x and y
// each run monotonically, as the indices along a row do.
using GatherFn = void (*)(const TextureLevel& level, const int* x, const int* y, int n, uint32_t* out);
GatherFn ChooseGather(TexelFormat format);

// Per-channel weighted sum of two texels, weight f/256 for b: the linear filter's step.
inline uint32_t LerpTexels(uint32_t a, uint32_t b, uint32_t f) {
  uint32_t g = 256 - f;
  uint32_t rb = ((a & 0x00FF00FF) * g + (b & 0x00FF00FF) * f + 0x00800080) >> 8;
  uint32_t ag = (((a >> 8) & 0x00FF00FF) * g + ((b >> 8) & 0x00FF00FF) * f + 0x00800080);
  return (rb & 0x00FF00FF) | (ag & 0xFF00FF00);
}

// The linear filter's texel coordinate along an axis of `size` texels for coordinate c (1.0 = the
// size): t = c * size - 0.5, limited so that its floor fits an int.
inline double LinearTexelCoordinate(double c, double size) {
  constexpr double kMax = 1 << 28;
  const double t = c * size - 0.5;
  if (!(t > -kMax)) return -kMax;
  return t < kMax ? t : kMax;
}

// The texel index along an axis of `size` texels that point sampling reads at texel coordinate t
// (the coordinate times the size) under `address`; -1 where it reads the border colour.
int PointTexelIndex(TextureAddress address, double t, int size);

// One texel of level 0 widened to 0xAARRGGBB; (x, y) must be inside the level.
uint32_t ReadTexel(const TextureLevel& level, int x, int y);

// Bytes per texel of a format (0 for a value this rasterizer does not know).
int TexelBytes(TexelFormat format);

}  // namespace tw::d3d::raster
