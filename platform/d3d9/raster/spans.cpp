// Span routines; see Spans.h.
#include "d3d9/raster/spans.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/interpolate.h"
#include "d3d9/raster/pixel_blocks.h"
#include "d3d9/raster/sampler.h"

namespace tw::d3d::raster {
namespace {

uint32_t* TargetRow(const PixelPipeline& p, int y) { return p.target.pixels + size_t(y) * p.target.pitchPixels; }

// The point sampler's texel indices along one axis for k < n: floor((c + d * k) * size), as it
// computes them from the coordinates the general plan interpolates. False (out undefined) when
// one of them falls outside [0, size).
__attribute__((always_inline)) inline bool TexelIndices(double c, double d, double size, int n, int* out) {
  if (d == 0) {  // c + 0 * k is c
    const double t = c * size;
    if (!(t >= 0 && t < size)) return false;
    std::fill(out, out + n, int(t));
    return true;
  }
  int k = 0;
#if defined(__SSE2__)
  const __m128d start = _mm_set1_pd(c), step = _mm_set1_pd(d), limit = _mm_set1_pd(size), zero = _mm_setzero_pd();
  const __m128d two = _mm_set1_pd(2);
  __m128d index = _mm_set_pd(1, 0), outside = zero;
  for (; k + 2 <= n; k += 2, index = _mm_add_pd(index, two)) {
    const __m128d t = _mm_mul_pd(_mm_add_pd(start, _mm_mul_pd(step, index)), limit);
    outside = _mm_or_pd(outside, _mm_or_pd(_mm_cmpnge_pd(t, zero), _mm_cmpnlt_pd(t, limit)));  // NaN too
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_cvttpd_epi32(t));
  }
  if (_mm_movemask_pd(outside)) return false;
#endif
  for (; k < n; ++k) {
    const double t = (c + d * k) * size;
    if (!(t >= 0 && t < size)) return false;
    out[k] = int(t);
  }
  return true;
}

}  // namespace

void GeneralSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  Fragments f;
  f.y = y;
  uint32_t* row = TargetRow(p, y);
  for (int x = x0; x < x1; x += kChunk) {
    f.x0 = x;
    f.n = std::min(kChunk, x1 - x);
    std::fill(f.live, f.live + f.n, uint8_t(1));
    if (p.useDepth) {
      InterpolateDepth(prim, f, p.depthScale);
      if (p.depthTest) {
        p.depthTest(p.depth, f);
        if (std::find(f.live, f.live + f.n, uint8_t(1)) == f.live + f.n) continue;
      }
    }
    p.Shade(prim, f);
    if (p.depthWrite) p.depthWrite(p.depth, f);
    p.drawn[int(Plan::General)] += p.merge(p.blend, f, row + x);
  }
}

void DepthTestedSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  Fragments f;
  f.y = y;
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
  Fragments f;
  f.y = y;
  uint32_t* row = TargetRow(p, y);
  // What white modulated by the diffuse colour, or selected, gives; then the stored alpha.
  const uint32_t mask = (p.diffuseAlpha ? 0xFF000000u : 0) | (p.diffuseColor ? 0x00FFFFFFu : 0);
  const uint32_t fill = ~mask | p.blend.forceAlpha;
  for (int x = x0; x < x1; x += kChunk) {  // the general path's runs: the same interpolated colours
    f.x0 = x;
    f.n = std::min(kChunk, x1 - x);
    InterpolateDiffuse(prim, f);
    int k = 0;
    for (; k + 4 <= f.n; k += 4) StoreBlock(row + x + k, Or(And(LoadBlock(f.diffuse + k), mask), fill));
    for (; k < f.n; ++k) row[x + k] = (f.diffuse[k] & mask) | fill;
  }
  p.drawn[int(prim.plan)] += x1 - x0;
}

void ConstantFillSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  uint32_t* row = TargetRow(p, y);
  const uint32_t c = prim.constantColor | p.blend.forceAlpha;
  const Block block = GatherBlock(c, c, c, c);
  int x = x0;
  for (; x + 4 <= x1; x += 4) StoreBlock(row + x, block);
  for (; x < x1; ++x) row[x] = c;
  p.drawn[int(prim.plan)] += x1 - x0;
}

void ConstantSrcAlphaSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  uint32_t* row = TargetRow(p, y);
  const uint32_t c = prim.constantColor, fill = p.blend.destAlphaFill, force = p.blend.forceAlpha;
  const Block block = GatherBlock(c, c, c, c);
  int x = x0;
  for (; x + 4 <= x1; x += 4) StoreBlock(row + x, Or(BlendSrcAlphaBlock(block, Or(LoadBlock(row + x), fill)), force));
  for (; x < x1; ++x) row[x] = BlendSrcAlpha(c, row[x] | fill) | force;
  p.drawn[int(prim.plan)] += x1 - x0;
}

void ConstantMergeSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  Fragments f;
  f.y = y;
  std::fill(f.color, f.color + kChunk, prim.constantColor);
  std::fill(f.live, f.live + kChunk, uint8_t(1));
  uint32_t* row = TargetRow(p, y);
  for (int x = x0; x < x1; x += kChunk) {
    f.x0 = x;
    f.n = std::min(kChunk, x1 - x);
    p.drawn[int(prim.plan)] += p.merge(p.blend, f, row + x);
  }
}

template <bool Modulate, bool Blend>
void TexturedRows(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0, int x1) {
  const TextureLevel& t = *p.state.textures[0];
  const double w = t.width, h = t.height;
  constexpr double kOne = 4294967296.0;  // 32.32 fixed point texel coordinates
  const int n = x1 - x0;
  const double du = prim.u.dx * t.width, dv = prim.v.dx * t.height;
  if (!(std::fabs(du) < 4096 && std::fabs(dv) < 4096 && n < 32768)) {
    for (int y = top; y < bottom; ++y) GeneralSpan(p, prim, y, x0, x1);
    return;
  }
  auto fixedFloor = [](double d) {
    int64_t i = int64_t(d);
    return i > d ? i - 1 : i;
  };
  // Both ends in [0, size) texels: 0 <= a < size << 32, one unsigned comparison each.
  auto inside = [](int64_t a, int64_t b, uint64_t limit) { return uint64_t(a) < limit && uint64_t(b) < limit; };
  const uint64_t uLimit = uint64_t(t.width) << 32, vLimit = uint64_t(t.height) << 32;
  const int64_t dU = fixedFloor(du * kOne + 0.5), dV = fixedFloor(dv * kOne + 0.5);
  RowShade shade{prim.modulate, p.texelOr, p.blend.destAlphaFill, p.blend.forceAlpha};
  shade.alphaLo = p.alphaLo;
  shade.alphaHi = p.alphaHi;
  const ShadeRowFn row = p.shadeRow[Modulate][Blend];
  const bool oneToOne = dV == 0 && dU == (int64_t(1) << 32);
  const bool inPlace = p.texelRows32 && oneToOne;
  const bool inPlace16 = p.texelRows16 && oneToOne && t.pitchBytes % 2 == 0;
  const ShadeRow16Fn rows16 = p.shadeRow16[Modulate][Blend];
  int written = 0;
  // In-place A4R4G4B4 rows that read one texel column from texel rows one after another, shaded
  // in one call: the first of them, its texels, and how many.
  int runTop = 0, runRows = 0;
  int64_t runU = 0, runV = 0;
  auto flush = [&] {
    if (runRows == 0) return;
    const uint8_t* texelRow = t.texels + size_t(runV >> 32) * size_t(t.pitchBytes);
    written += rows16(reinterpret_cast<const uint16_t*>(texelRow) + (runU >> 32), size_t(t.pitchBytes) / 2,
                      TargetRow(p, runTop) + x0, size_t(p.target.pitchPixels), n, runRows, shade);
    runRows = 0;
  };
  if (p.linearFilter[prim.minify[0]] && !prim.pointSample[0]) {
    // Bilinear: the general plan's coordinates and weights, in its runs of kChunk pixels; a run
    // whose four texels per pixel do not all lie inside the texture (or clamp to it) is the
    // general plan's.
    const bool clampU = p.state.samplers[0].addressU == TextureAddress::Clamp;
    const bool clampV = p.state.samplers[0].addressV == TextureAddress::Clamp;
    for (int y = top; y < bottom; ++y) {
      uint32_t* out = TargetRow(p, y);
      for (int x = x0; x < x1; x += kChunk) {
        const int m = std::min(kChunk, x1 - x);
        const double u = prim.u.At(x, y), v = prim.v.At(x, y);
        int ix[2][kChunk], iy[2][kChunk];
        uint32_t wu[kChunk], wv[kChunk];
        bool in = true;
        for (int k = 0; k < m; ++k) {
          const double tu = LinearTexelCoordinate(u + prim.u.dx * k, w), tv = LinearTexelCoordinate(v + prim.v.dx * k, h);
          int iu = int(tu), iv = int(tv);
          iu -= iu > tu, iv -= iv > tv;
          const double fu = iu, fv = iv;
          wu[k] = uint32_t((tu - fu) * 256.0 + 0.5), wv[k] = uint32_t((tv - fv) * 256.0 + 0.5);
          // Clamped addressing holds the edge texels; any other needs both texels inside.
          if (clampU) ix[0][k] = std::clamp(iu, 0, t.width - 1), ix[1][k] = std::clamp(iu + 1, 0, t.width - 1);
          else if (iu >= 0 && iu + 1 < t.width) ix[0][k] = iu, ix[1][k] = iu + 1;
          else in = false;
          if (clampV) iy[0][k] = std::clamp(iv, 0, t.height - 1), iy[1][k] = std::clamp(iv + 1, 0, t.height - 1);
          else if (iv >= 0 && iv + 1 < t.height) iy[0][k] = iv, iy[1][k] = iv + 1;
          else in = false;
          if (!in) break;
        }
        if (!in) {
          GeneralSpan(p, prim, y, x, x + m);
          continue;
        }
        uint32_t corner[4][kChunk];
        p.gather(t, ix[0], iy[0], m, corner[0]);
        p.gather(t, ix[1], iy[0], m, corner[1]);
        p.gather(t, ix[0], iy[1], m, corner[2]);
        p.gather(t, ix[1], iy[1], m, corner[3]);
        uint32_t filtered[kChunk];
        for (int k = 0; k < m; ++k)
          filtered[k] = LerpTexels(LerpTexels(corner[0][k], corner[1][k], wu[k]), LerpTexels(corner[2][k], corner[3][k], wu[k]), wv[k]);
        written += row(filtered, out + x, m, shade);
      }
    }
    p.drawn[int(prim.plan)] += written;
    return;
  }
  for (int y = top; y < bottom; ++y) {
    if (!inPlace && !inPlace16) {
      // Scaled: the general plan's texel indices, from its coordinates (stepped from the start of
      // each run of kChunk pixels); a run that reaches outside the texture is the general plan's.
      uint32_t* out = TargetRow(p, y);
      for (int x = x0; x < x1; x += kChunk) {
        const int m = std::min(kChunk, x1 - x);
        int iu[kChunk], iv[kChunk];
        if (!TexelIndices(prim.u.At(x, y), prim.u.dx, w, m, iu) || !TexelIndices(prim.v.At(x, y), prim.v.dx, h, m, iv)) {
          GeneralSpan(p, prim, y, x, x + m);
          continue;
        }
        uint32_t gathered[kChunk];
        p.gather(t, iu, iv, m, gathered);
        written += row(gathered, out + x, m, shade);
      }
      continue;
    }
    const double u0 = prim.u.At(x0, y) * t.width, v0 = prim.v.At(x0, y) * t.height;
    if (!(std::fabs(u0) < 1e8 && std::fabs(v0) < 1e8)) {
      flush();
      GeneralSpan(p, prim, y, x0, x1);
      continue;
    }
    int64_t U = fixedFloor(u0 * kOne), V = fixedFloor(v0 * kOne);
    if (!inside(U, U + dU * (n - 1), uLimit) || !inside(V, V + dV * (n - 1), vLimit)) {
      flush();
      GeneralSpan(p, prim, y, x0, x1);  // addressing needed
      continue;
    }
    if (inPlace) {
      // One texel a pixel along a texture row: the texels are read in place.
      const uint8_t* texelRow = t.texels + size_t(V >> 32) * size_t(t.pitchBytes);
      written += row(reinterpret_cast<const uint32_t*>(texelRow) + (U >> 32), TargetRow(p, y) + x0, n, shade);
    } else if (inPlace16) {
      if (runRows > 0 && (U >> 32) == (runU >> 32) && (V >> 32) == (runV >> 32) + runRows) {
        ++runRows;
        continue;
      }
      flush();
      runTop = y, runRows = 1, runU = U, runV = V;
    }
  }
  flush();
  p.drawn[int(prim.plan)] += written;
}

template <bool Modulate, bool Blend>
void TexturedSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1) {
  TexturedRows<Modulate, Blend>(p, prim, y, y + 1, x0, x1);
}

template void TexturedSpan<false, false>(const PixelPipeline&, const Primitive&, int, int, int);
template void TexturedSpan<true, false>(const PixelPipeline&, const Primitive&, int, int, int);
template void TexturedSpan<false, true>(const PixelPipeline&, const Primitive&, int, int, int);
template void TexturedSpan<true, true>(const PixelPipeline&, const Primitive&, int, int, int);
template void TexturedRows<false, false>(const PixelPipeline&, const Primitive&, int, int, int, int);
template void TexturedRows<true, false>(const PixelPipeline&, const Primitive&, int, int, int, int);
template void TexturedRows<false, true>(const PixelPipeline&, const Primitive&, int, int, int, int);
template void TexturedRows<true, true>(const PixelPipeline&, const Primitive&, int, int, int, int);

}  // namespace tw::d3d::raster
