// Interpolation; see interpolate.h.
#include "d3d9/raster/interpolate.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/simd.h"

namespace tw::d3d::raster {

bool NeedsPerspective(const Vertex* const* v, int count) {
  bool differ = false;
  for (int i = 0; i < count; ++i) {
    if (!(v[i]->rhw > 0) || !std::isfinite(v[i]->rhw)) return false;
    if (v[i]->rhw != v[0]->rhw) differ = true;
  }
  return differ;
}

AttributeValues ValuesOf(const Vertex& v, bool perspective) {
  double w = perspective ? v.rhw : 1.0;
  AttributeValues out;
  out.a[0] = v.z;
  out.a[1] = v.rhw;
  out.a[2] = v.u * w;
  out.a[3] = v.v * w;
  for (int c = 0; c < 4; ++c) {
    out.a[4 + c] = Channel(v.diffuse, 24 - 8 * c) * w;
    out.a[8 + c] = Channel(v.specular, 24 - 8 * c) * w;
  }
  return out;
}

namespace {

// Nearest integer (halves away from zero) of |x| < 2^62.
inline int64_t RoundToInt64(double x) { return int64_t(x < 0 ? x - 0.5 : x + 0.5); }

inline uint32_t ToChannel(double value) {
  if (!(value > 0)) return 0;
  return value >= 254.5 ? 255u : uint32_t(value + 0.5);
}

// Per-pixel 1/rhw for f's pixels (perspective primitives).
void InverseW(const Primitive& prim, const Fragments& f, double* inv) {
  double w = prim.rhw.At(f.x0, f.y);
  for (int k = 0; k < f.n; ++k, w += prim.rhw.dx) inv[k] = w != 0 ? 1.0 / w : 0.0;
}

// Linear channels of the n <= kChunk pixels from (x, y): 16 fraction bits stepped from the run's
// exact start; over a run the stepping error stays far below the rounding step. Each word is
// (colour & mask) | fill. Processors without AVX2 run this; LinearRunAvx2 gives the same words.
void LinearRun(const Plane* planes, int x, int y, int n, uint32_t mask, uint32_t fill, uint32_t* out) {
  constexpr double kOne = 65536.0;
  int64_t value[4], step[4];
  bool small = true;
  for (int c = 0; c < 4; ++c) {
    double s = std::clamp(planes[c].At(x, y), -1e9, 1e9), d = std::clamp(planes[c].dx, -1e9, 1e9);
    value[c] = RoundToInt64(s * kOne) + 32768;  // + one half: the shift below rounds to nearest
    step[c] = RoundToInt64(d * kOne);
    double end = s + d * n;
    if (!(std::fabs(s) < 8192 && std::fabs(end) < 8192)) small = false;
  }
#if defined(__SSE2__)
  if (small && HasSse2()) {  // every value fits 32 bits: the four channels side by side, b g r a in lanes 0..3
    __m128i v = _mm_set_epi32(int(value[0]), int(value[1]), int(value[2]), int(value[3]));
    const __m128i d = _mm_set_epi32(int(step[0]), int(step[1]), int(step[2]), int(step[3]));
    for (int k = 0; k < n; ++k, v = _mm_add_epi32(v, d)) {
      __m128i c = _mm_srai_epi32(v, 16);
      c = _mm_packs_epi32(c, c);   // to 16 bits, saturating
      c = _mm_packus_epi16(c, c);  // to 0..255
      out[k] = (uint32_t(_mm_cvtsi128_si32(c)) & mask) | fill;
    }
    return;
  }
#endif
  for (int k = 0; k < n; ++k) {
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c) {
      int64_t v = value[c] >> 16;
      word = word << 8 | uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
      value[c] += step[c];
    }
    out[k] = (word & mask) | fill;
  }
}

#if defined(TW_RASTER_X86)
// RoundToInt64 of four values within 32 bits: + 0.5 carrying the value's sign, then truncation.
__attribute__((target("avx2"), always_inline)) inline __m128i RoundToInt32x4(__m256d v) {
  return _mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_or_pd(_mm256_set1_pd(0.5), _mm256_and_pd(v, _mm256_set1_pd(-0.0)))));
}

// Eight pixels' words from the channel registers of pixels (k, k + 4) .. (k + 3, k + 7), which
// then step to the next eight.
__attribute__((target("avx2"), always_inline)) inline __m256i EightWords(__m256i& a, __m256i& b, __m256i& g, __m256i& r,
                                                                          __m256i step8, __m256i mask, __m256i fill) {
  const __m256i lo = _mm256_packs_epi32(_mm256_srai_epi32(a, 16), _mm256_srai_epi32(b, 16));
  const __m256i hi = _mm256_packs_epi32(_mm256_srai_epi32(g, 16), _mm256_srai_epi32(r, 16));
  a = _mm256_add_epi32(a, step8), b = _mm256_add_epi32(b, step8);
  g = _mm256_add_epi32(g, step8), r = _mm256_add_epi32(r, step8);
  return _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(lo, hi), mask), fill);
}

// LinearRun over x0 <= x < x1 of row y in runs of kChunk pixels from x0, eight pixels a step. The
// four planes sit in the lanes b g r a; each run's starts and its test for 32-bit values are the
// scalar form's operations four channels at a time (no fused multiply-add), and a run whose
// values do not fit is LinearRun's. Pixels k, k + 4 share a register (a 128-bit half each), so
// two saturating packs leave eight pixels in order.
__attribute__((target("avx2"))) void LinearRowAvx2(const Plane* planes, int y, int x0, int x1, uint32_t mask,
                                                   uint32_t fill, uint32_t* out) {
  const __m256d c = _mm256_setr_pd(planes[3].c, planes[2].c, planes[1].c, planes[0].c);
  const __m256d dx = _mm256_setr_pd(planes[3].dx, planes[2].dx, planes[1].dx, planes[0].dx);
  const __m256d dyy = _mm256_mul_pd(_mm256_setr_pd(planes[3].dy, planes[2].dy, planes[1].dy, planes[0].dy),
                                    _mm256_set1_pd(double(y)));
  const __m256d one = _mm256_set1_pd(65536.0), limit = _mm256_set1_pd(8192.0), signBit = _mm256_set1_pd(-0.0);
  const __m256i step = _mm256_broadcastsi128_si256(RoundToInt32x4(_mm256_mul_pd(dx, one)));
  const __m256i step8 = _mm256_slli_epi32(step, 3);
  // Pixel k + j's offset from pixel k: j steps in the low half, 4 + j in the high one.
  const __m256i k0 = _mm256_and_si256(_mm256_slli_epi32(step, 2), _mm256_setr_epi32(0, 0, 0, 0, -1, -1, -1, -1));
  const __m256i k1 = _mm256_add_epi32(k0, step), k2 = _mm256_add_epi32(k1, step), k3 = _mm256_add_epi32(k2, step);
  const __m256i masks = _mm256_set1_epi32(int(mask)), fills = _mm256_set1_epi32(int(fill));
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), half16 = _mm256_set1_epi32(32768);
  // The starts of a batch of runs first, then their pixels: no run waits for its own start.
  constexpr int kBatch = 16;
  for (int batch = x0; batch < x1; batch += kBatch * kChunk) {
    __m128i start[kBatch];
    int fitting = 0;  // bit i: run i's values fit 32 bits
    const int runs = std::min(kBatch, (x1 - batch + kChunk - 1) / kChunk);
    for (int i = 0; i < runs; ++i) {
      const int x = batch + i * kChunk, n = std::min(kChunk, x1 - x);
      const __m256d s = _mm256_add_pd(_mm256_add_pd(c, _mm256_mul_pd(dx, _mm256_set1_pd(double(x)))), dyy);
      const __m256d end = _mm256_add_pd(s, _mm256_mul_pd(dx, _mm256_set1_pd(double(n))));
      const __m256d absS = _mm256_andnot_pd(signBit, s), absEnd = _mm256_andnot_pd(signBit, end);
      const __m256d fits = _mm256_and_pd(_mm256_cmp_pd(absS, limit, _CMP_LT_OQ), _mm256_cmp_pd(absEnd, limit, _CMP_LT_OQ));
      fitting |= (_mm256_movemask_pd(fits) == 0xF) << i;
      start[i] = RoundToInt32x4(_mm256_mul_pd(s, one));
    }
    for (int i = 0; i < runs; ++i) {
      const int x = batch + i * kChunk, n = std::min(kChunk, x1 - x);
      uint32_t* to = out + (x - x0);
      if (!(fitting >> i & 1)) {
        LinearRun(planes, x, y, n, mask, fill, to);
        continue;
      }
      const __m256i v = _mm256_add_epi32(_mm256_broadcastsi128_si256(start[i]), half16);
      __m256i a = _mm256_add_epi32(v, k0), b = _mm256_add_epi32(v, k1), g = _mm256_add_epi32(v, k2), r = _mm256_add_epi32(v, k3);
      int k = 0;
      for (; k + 8 <= n; k += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k), EightWords(a, b, g, r, step8, masks, fills));
      if (k < n)
        _mm256_maskstore_epi32(reinterpret_cast<int*>(to + k), _mm256_cmpgt_epi32(_mm256_set1_epi32(n - k), lane),
                               EightWords(a, b, g, r, step8, masks, fills));
    }
  }
}
#endif

// Linear channels over x0 <= x < x1 of row y in runs of kChunk pixels from x0, as the widest
// vector unit runs them.
void LinearRow(const Plane* planes, int y, int x0, int x1, uint32_t mask, uint32_t fill, uint32_t* out) {
#if defined(TW_RASTER_X86)
  if (HasAvx2()) return LinearRowAvx2(planes, y, x0, x1, mask, fill, out);
#endif
  for (int x = x0; x < x1; x += kChunk) LinearRun(planes, x, y, std::min(kChunk, x1 - x), mask, fill, out + (x - x0));
}

#if defined(TW_RASTER_X86)
// The SSE2 loop's depths of pixels k < n (a multiple of 4), four at a time: the same steps from
// z. Returns n.
__attribute__((target("avx2"))) int DepthAvx2(double z, double dz, double scale, int n, uint32_t* out) {
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1), s = _mm256_set1_pd(scale), half = _mm256_set1_pd(0.5);
  const __m256d start = _mm256_set1_pd(z), step = _mm256_set1_pd(dz), four = _mm256_set1_pd(4);
  __m256d index = _mm256_setr_pd(0, 1, 2, 3);
  for (int k = 0; k < n; k += 4, index = _mm256_add_pd(index, four)) {
    __m256d d = _mm256_add_pd(start, _mm256_mul_pd(step, index));
    d = _mm256_min_pd(_mm256_max_pd(d, zero), one);  // NaN: max gives 0, as the scalar form
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(d, s), half)));
  }
  return n;
}
#endif

void Channels(const Plane* planes, const Fragments& f, const double* inv, uint32_t* out) {
  if (!inv) return LinearRow(planes, f.y, f.x0, f.x0 + f.n, ~0u, 0, out);
  double start[4];
  for (int c = 0; c < 4; ++c) start[c] = planes[c].At(f.x0, f.y);
  for (int k = 0; k < f.n; ++k) {
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c) word = word << 8 | ToChannel((start[c] + planes[c].dx * k) * inv[k]);
    out[k] = word;
  }
}

}  // namespace

void InterpolateUV(const Primitive& prim, Fragments& f) {
  // At most two anchors in a run of kChunk pixels: the values from each.
  for (int k = 0; k < f.n;) {
    const int x = f.x0 + k, a = UVAnchor(x), end = std::min(f.n, a + kChunk - f.x0);
    const double u = prim.u.At(a, f.y), v = prim.v.At(a, f.y);
    for (int i = k; i < end; ++i) {
      const int offset = f.x0 + i - a;
      f.u[i] = u + prim.u.dx * offset;
      f.v[i] = v + prim.v.dx * offset;
    }
    k = end;
  }
  if (prim.perspective) {
    double inv[kChunk];
    InverseW(prim, f, inv);
    for (int k = 0; k < f.n; ++k) f.u[k] *= inv[k], f.v[k] *= inv[k];
  }
}

void InterpolateColors(const Primitive& prim, Fragments& f) {
  double inv[kChunk];
  if (prim.perspective && !(prim.diffuseConstant && prim.specularConstant)) InverseW(prim, f, inv);
  const double* w = prim.perspective ? inv : nullptr;
  if (prim.diffuseConstant) FillWords(f.diffuse, f.n, prim.diffuseValue);
  else Channels(prim.diffuse, f, w, f.diffuse);
  if (prim.specularConstant) FillWords(f.specular, f.n, prim.specularValue);
  else Channels(prim.specular, f, w, f.specular);
}

void InterpolateDiffuse(const Primitive& prim, Fragments& f) {
  double inv[kChunk];
  if (prim.perspective && !prim.diffuseConstant) InverseW(prim, f, inv);
  const double* w = prim.perspective ? inv : nullptr;
  if (prim.diffuseConstant) FillWords(f.diffuse, f.n, prim.diffuseValue);
  else Channels(prim.diffuse, f, w, f.diffuse);
}

void InterpolateDiffuseRow(const Primitive& prim, int y, int x0, int x1, uint32_t mask, uint32_t fill, uint32_t* out) {
  if (!prim.perspective && !prim.diffuseConstant) return LinearRow(prim.diffuse, y, x0, x1, mask, fill, out);
  Fragments f;
  f.y = y;
  for (int x = x0; x < x1; x += kChunk) {
    f.x0 = x;
    f.n = std::min(kChunk, x1 - x);
    InterpolateDiffuse(prim, f);
    for (int k = 0; k < f.n; ++k) out[x - x0 + k] = (f.diffuse[k] & mask) | fill;
  }
}

namespace {

// The depths of n pixels from a run's start z, stepped by dz: z + dz * k clamped to [0, 1], times
// scale, rounded.
void DepthRun(double z, double dz, double scale, int n, uint32_t* out) {
  auto quantize = [scale](double d) {
    d = d > 0 ? (d < 1 ? d : 1) : 0;
    return uint32_t(d * scale + 0.5);
  };
  if (dz == 0) {  // z + 0 * k is z
    FillWords(out, n, quantize(z));
    return;
  }
  int k = 0;
#if defined(TW_RASTER_X86)
  if (scale < 2147483647.0 && HasAvx2()) {
    k = DepthAvx2(z, dz, scale, n & ~3, out);
  }
#endif
#if defined(__SSE2__)
  if (scale < 2147483647.0 && HasSse2()) {  // every result fits a signed 32-bit lane: two at a time, the same steps
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1), s = _mm_set1_pd(scale), half = _mm_set1_pd(0.5);
    const __m128d start = _mm_set1_pd(z), step = _mm_set1_pd(dz);
    __m128d index = _mm_set_pd(1, 0);
    const __m128d two = _mm_set1_pd(2);
    index = _mm_add_pd(index, _mm_set1_pd(k));
    for (; k + 2 <= n; k += 2, index = _mm_add_pd(index, two)) {
      __m128d d = _mm_add_pd(start, _mm_mul_pd(step, index));
      d = _mm_min_pd(_mm_max_pd(d, zero), one);  // NaN: max gives 0, as the scalar form
      const __m128i q = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(d, s), half));
      out[k] = uint32_t(_mm_cvtsi128_si32(q));
      out[k + 1] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(q, 4)));
    }
  }
#endif
  for (; k < n; ++k) out[k] = quantize(z + dz * k);
}

}  // namespace

void InterpolateDepth(const Primitive& prim, Fragments& f, double scale) {
  DepthRun(prim.z.At(f.x0, f.y), prim.z.dx, scale, f.n, f.depth);
}

void InterpolateDepthRow(const Primitive& prim, int y, int x0, int x1, double scale, uint32_t* out) {
  if (prim.z.dx == 0) return DepthRun(prim.z.At(x0, y), 0, scale, x1 - x0, out);  // c + 0 * x is c: one value
  for (int x = x0; x < x1; x += kChunk) DepthRun(prim.z.At(x, y), prim.z.dx, scale, std::min(kChunk, x1 - x), out + (x - x0));
}

}  // namespace tw::d3d::raster
