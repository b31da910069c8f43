// Interpolation; see Interpolate.h.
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

#if defined(TW_RASTER_X86)
// n (a multiple of 8) pixels' channels a, r, g, b stepped from value by step, 16 fraction bits,
// every value within 32 bits: eight pixels a channel at a time, the SSE2 loop's words.
__attribute__((target("avx2"))) void ChannelsAvx2(const int64_t* value, const int64_t* step, int n, uint32_t* out) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), zero = _mm256_setzero_si256();
  const __m256i top = _mm256_set1_epi32(255);
  // 32-bit lanes wrap as the SSE2 loop's do; every value used fits.
  __m256i v[4], d[4];
  for (int c = 0; c < 4; ++c) {
    v[c] = _mm256_add_epi32(_mm256_set1_epi32(int(value[c])), _mm256_mullo_epi32(_mm256_set1_epi32(int(step[c])), lane));
    d[c] = _mm256_set1_epi32(int(uint32_t(uint64_t(step[c]) * 8)));
  }
  __m256i a = v[0], r = v[1], g = v[2], b = v[3];
  const __m256i da = d[0], dr = d[1], dg = d[2], db = d[3];
  for (int k = 0; k < n; k += 8) {
    const __m256i ca = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(a, 16), zero), top);
    const __m256i cr = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(r, 16), zero), top);
    const __m256i cg = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(g, 16), zero), top);
    const __m256i cb = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(b, 16), zero), top);
    const __m256i word = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(ca, 24), _mm256_slli_epi32(cr, 16)),
                                         _mm256_or_si256(_mm256_slli_epi32(cg, 8), cb));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), word);
    a = _mm256_add_epi32(a, da), r = _mm256_add_epi32(r, dr), g = _mm256_add_epi32(g, dg), b = _mm256_add_epi32(b, db);
  }
}
#endif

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

void Channels(const Plane* planes, const Primitive&, const Fragments& f, const double* inv, uint32_t* out) {
  double start[4];
  for (int c = 0; c < 4; ++c) start[c] = planes[c].At(f.x0, f.y);
  if (inv) {
    for (int k = 0; k < f.n; ++k) {
      uint32_t word = 0;
      for (int c = 0; c < 4; ++c) word = word << 8 | ToChannel((start[c] + planes[c].dx * k) * inv[k]);
      out[k] = word;
    }
    return;
  }
  // Linear: 16 fraction bits stepped from the run's exact start; over a run the stepping error
  // stays far below the rounding step.
  constexpr double kOne = 65536.0;
  int64_t value[4], step[4];
  bool small = true;
  for (int c = 0; c < 4; ++c) {
    double s = std::clamp(start[c], -1e9, 1e9), d = std::clamp(planes[c].dx, -1e9, 1e9);
    value[c] = RoundToInt64(s * kOne) + 32768;  // + one half: the shift below rounds to nearest
    step[c] = RoundToInt64(d * kOne);
    double end = s + d * f.n;
    if (!(std::fabs(s) < 8192 && std::fabs(end) < 8192)) small = false;
  }
#if defined(__SSE2__)
  if (small) {  // every value fits 32 bits: the four channels side by side, b g r a in lanes 0..3
    int k = 0;
#if defined(TW_RASTER_X86)
    if (HasAvx2()) {
      k = f.n & ~7;
      ChannelsAvx2(value, step, k, out);
      for (int c = 0; c < 4; ++c) value[c] += step[c] * k;
    }
#endif
    __m128i v = _mm_set_epi32(int(value[0]), int(value[1]), int(value[2]), int(value[3]));
    const __m128i d = _mm_set_epi32(int(step[0]), int(step[1]), int(step[2]), int(step[3]));
    for (; k < f.n; ++k, v = _mm_add_epi32(v, d)) {
      __m128i c = _mm_srai_epi32(v, 16);
      c = _mm_packs_epi32(c, c);   // to 16 bits, saturating
      c = _mm_packus_epi16(c, c);  // to 0..255
      out[k] = uint32_t(_mm_cvtsi128_si32(c));
    }
    return;
  }
#endif
  for (int k = 0; k < f.n; ++k) {
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c) {
      int64_t v = value[c] >> 16;
      word = word << 8 | uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
      value[c] += step[c];
    }
    out[k] = word;
  }
}

}  // namespace

void InterpolateUV(const Primitive& prim, Fragments& f) {
  double u = prim.u.At(f.x0, f.y), v = prim.v.At(f.x0, f.y);
  if (prim.perspective) {
    double inv[kChunk];
    InverseW(prim, f, inv);
    for (int k = 0; k < f.n; ++k) {
      f.u[k] = (u + prim.u.dx * k) * inv[k];
      f.v[k] = (v + prim.v.dx * k) * inv[k];
    }
  } else {
    for (int k = 0; k < f.n; ++k) {
      f.u[k] = u + prim.u.dx * k;
      f.v[k] = v + prim.v.dx * k;
    }
  }
}

void InterpolateColors(const Primitive& prim, Fragments& f) {
  double inv[kChunk];
  if (prim.perspective && !(prim.diffuseConstant && prim.specularConstant)) InverseW(prim, f, inv);
  const double* w = prim.perspective ? inv : nullptr;
  if (prim.diffuseConstant) std::fill(f.diffuse, f.diffuse + f.n, prim.diffuseValue);
  else Channels(prim.diffuse, prim, f, w, f.diffuse);
  if (prim.specularConstant) std::fill(f.specular, f.specular + f.n, prim.specularValue);
  else Channels(prim.specular, prim, f, w, f.specular);
}

void InterpolateDiffuse(const Primitive& prim, Fragments& f) {
  double inv[kChunk];
  if (prim.perspective && !prim.diffuseConstant) InverseW(prim, f, inv);
  const double* w = prim.perspective ? inv : nullptr;
  if (prim.diffuseConstant) std::fill(f.diffuse, f.diffuse + f.n, prim.diffuseValue);
  else Channels(prim.diffuse, prim, f, w, f.diffuse);
}

void InterpolateDepth(const Primitive& prim, Fragments& f, double scale) {
  double z = prim.z.At(f.x0, f.y);
  auto quantize = [scale](double d) {
    d = d > 0 ? (d < 1 ? d : 1) : 0;
    return uint32_t(d * scale + 0.5);
  };
  if (prim.z.dx == 0) {  // z + 0 * k is z
    std::fill(f.depth, f.depth + f.n, quantize(z));
    return;
  }
  int k = 0;
#if defined(TW_RASTER_X86)
  if (scale < 2147483647.0 && HasAvx2()) {
    k = DepthAvx2(z, prim.z.dx, scale, f.n & ~3, f.depth);
  }
#endif
#if defined(__SSE2__)
  if (scale < 2147483647.0) {  // every result fits a signed 32-bit lane: two at a time, the same steps
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1), s = _mm_set1_pd(scale), half = _mm_set1_pd(0.5);
    const __m128d start = _mm_set1_pd(z), step = _mm_set1_pd(prim.z.dx);
    __m128d index = _mm_set_pd(1, 0);
    const __m128d two = _mm_set1_pd(2);
    index = _mm_add_pd(index, _mm_set1_pd(k));
    for (; k + 2 <= f.n; k += 2, index = _mm_add_pd(index, two)) {
      __m128d d = _mm_add_pd(start, _mm_mul_pd(step, index));
      d = _mm_min_pd(_mm_max_pd(d, zero), one);  // NaN: max gives 0, as the scalar form
      const __m128i q = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(d, s), half));
      f.depth[k] = uint32_t(_mm_cvtsi128_si32(q));
      f.depth[k + 1] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(q, 4)));
    }
  }
#endif
  for (; k < f.n; ++k) {
    double d = z + prim.z.dx * k;
    d = d > 0 ? (d < 1 ? d : 1) : 0;
    f.depth[k] = uint32_t(d * scale + 0.5);
  }
}

}  // namespace tw::d3d::raster
