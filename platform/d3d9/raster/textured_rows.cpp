// The textured plans' rows, one function a path; see textured_rows.h.
#include "d3d9/raster/textured_rows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/float_bits.h"
#include "d3d9/raster/interpolate.h"
#include "d3d9/raster/sampler.h"
#include "d3d9/raster/shortcuts.h"
#include "d3d9/raster/simd.h"

namespace tw::d3d::raster {
namespace {

uint32_t* TargetRow(const PixelPipeline& p, int y) { return p.target.pixels + size_t(y) * p.target.pitchPixels; }

// The point sampler's texel indices along one axis for k < n: floor((c + d * (offset + k)) * size),
// as it computes them from the coordinates the general plan interpolates (c the anchor's value).
// False (out undefined) when one of them falls outside [0, size).
__attribute__((always_inline)) inline bool TexelIndices(double c, double d, double size, int n, int* out, int offset) {
  if (d == 0) {  // c + 0 * k is c
    const double t = c * size;
    if (!(t >= 0 && t < size)) return false;
    std::fill(out, out + n, int(t));
    return true;
  }
  int k = 0;
#if defined(__SSE2__)
  if (HasSse2()) {
    const __m128d start = _mm_set1_pd(c), step = _mm_set1_pd(d), limit = _mm_set1_pd(size), zero = _mm_setzero_pd();
    const __m128d two = _mm_set1_pd(2);
    __m128d index = _mm_set_pd(offset + 1, offset), outside = zero;
    for (; k + 2 <= n; k += 2, index = _mm_add_pd(index, two)) {
      const __m128d t = _mm_mul_pd(_mm_add_pd(start, _mm_mul_pd(step, index)), limit);
      outside = _mm_or_pd(outside, _mm_or_pd(_mm_cmpnge_pd(t, zero), _mm_cmpnlt_pd(t, limit)));  // NaN too
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_cvttpd_epi32(t));
    }
    if (_mm_movemask_pd(outside)) return false;
  }
#endif
  for (; k < n; ++k) {
    const double t = (c + d * (offset + k)) * size;
    if (!(t >= 0 && t < size)) return false;
    out[k] = int(t);
  }
  return true;
}

#if defined(TW_RASTER_X86)
// ConsecutiveTexelRows below, four rows at a time (the same sums).
__attribute__((target("avx2"))) bool ConsecutiveTexelRowsAvx2(double c, double d, double size, int top, int rows,
                                                             double first) {
  const __m256d start = _mm256_set1_pd(c), step = _mm256_set1_pd(d), scale = _mm256_set1_pd(size);
  const __m256d four = _mm256_set1_pd(4);
  __m256d y = _mm256_setr_pd(top, top + 1, top + 2, top + 3);
  __m256d low = _mm256_setr_pd(first, first + 1, first + 2, first + 3), high = _mm256_add_pd(low, _mm256_set1_pd(1));
  __m256d off = _mm256_setzero_pd();
  int k = 0;
  for (; k + 4 <= rows; k += 4, y = _mm256_add_pd(y, four), low = _mm256_add_pd(low, four), high = _mm256_add_pd(high, four)) {
    const __m256d t = _mm256_mul_pd(_mm256_add_pd(start, _mm256_mul_pd(step, y)), scale);
    off = _mm256_or_pd(off, _mm256_or_pd(_mm256_cmp_pd(t, low, _CMP_NGE_UQ), _mm256_cmp_pd(t, high, _CMP_NLT_UQ)));  // NaN too
  }
  if (_mm256_movemask_pd(off)) return false;
  for (; k < rows; ++k) {
    const double t = (c + d * (top + k)) * size;
    if (!(t >= first + k && t < first + k + 1)) return false;
  }
  return true;
}
#endif

}  // namespace

bool ConsecutiveBoundHolds(double c, double d, double size, int top, int rows, double first) {
  // A texel a row on a texture of a power-of-two height (a glyph cell's): d is 2^-m, so d * y and
  // the product by size are exact and only the sum rounds, by at most 2^-53 of it. t = (c + d * y)
  // * size rises with y, so with T the larger |t| of the first and last rows each row's t lies
  // within E = T * 2^-52 of c * size + y (the exact value); when the first row's t lies 2E or more
  // inside its texel row, every row lies inside its own. (t0 - first is exact; the sum t0 + 3E
  // rounds by at most E / 2.)
  if (!(d * size == 1 && size > 0 && (std::bit_cast<uint64_t>(size) & ((uint64_t(1) << 52) - 1)) == 0)) return false;
  const double t0 = (c + d * top) * size, t1 = (c + d * (top + rows - 1)) * size;
  const double e = std::max(std::fabs(t0), std::fabs(t1)) * 0x1p-52;
  return t0 - first >= 2 * e && t0 + 3 * e < first + 1;
}

bool ConsecutiveTexelRows(double c, double d, double size, int top, int rows, double first, bool bound) {
  if (bound && ConsecutiveBoundHolds(c, d, size, top, rows, first)) return true;
#if defined(TW_RASTER_X86)
  if (HasAvx2()) return ConsecutiveTexelRowsAvx2(c, d, size, top, rows, first);
#endif
  int k = 0;
#if defined(__SSE2__)
  if (HasSse2()) {
    const __m128d start = _mm_set1_pd(c), step = _mm_set1_pd(d), scale = _mm_set1_pd(size), one = _mm_set1_pd(1);
    const __m128d two = _mm_set1_pd(2);
    __m128d y = _mm_set_pd(top + 1, top), want = _mm_set_pd(first + 1, first), off = _mm_setzero_pd();
    for (; k + 2 <= rows; k += 2, y = _mm_add_pd(y, two), want = _mm_add_pd(want, two)) {
      const __m128d t = _mm_mul_pd(_mm_add_pd(start, _mm_mul_pd(step, y)), scale);
      off = _mm_or_pd(off, _mm_or_pd(_mm_cmpnge_pd(t, want), _mm_cmpnlt_pd(t, _mm_add_pd(want, one))));  // NaN too
    }
    if (_mm_movemask_pd(off)) return false;
  }
#endif
  for (; k < rows; ++k) {
    const double t = (c + d * (top + k)) * size;
    if (!(t >= first + k && t < first + k + 1)) return false;
  }
  return true;
}

namespace {

#if defined(TW_RASTER_X86)
// (x * (256 - w) + y * w + 128) >> 8 per 16-bit channel (x, y <= 255, w <= 256: at most 65408).
__attribute__((target("avx2"), always_inline)) inline __m256i LerpChannels(__m256i x, __m256i y, __m256i w) {
  const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(x, _mm256_sub_epi16(_mm256_set1_epi16(256), w)), _mm256_mullo_epi16(y, w));
  return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// Eight pixels' weights (0..256, one a 32-bit lane) as the channels of LerpTexels8 take them.
struct Weights8 {
  __m256i lo, hi;
};
__attribute__((target("avx2"), always_inline)) inline Weights8 SpreadWeights(__m256i f) {
  const __m256i f2 = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
  return {_mm256_unpacklo_epi32(f2, f2), _mm256_unpackhi_epi32(f2, f2)};
}

// LerpTexels of eight texel pairs.
__attribute__((target("avx2"), always_inline)) inline __m256i LerpTexels8(__m256i a, __m256i b, Weights8 w) {
  const __m256i fLo = w.lo, fHi = w.hi;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = LerpChannels(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), fLo);
  const __m256i hi = LerpChannels(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), fHi);
  return _mm256_packus_epi16(lo, hi);
}

// Four pixels' linear texel coordinates along one axis, LinearTexelCoordinate(c + d * k, size)
// for the lanes' k: their floors and their weights round((t - floor) * 256).
__attribute__((target("avx2"), always_inline)) inline void LinearAxis4(__m256d c, __m256d d, __m256d k, __m256d size,
                                                                         __m128i* index, __m128i* weight) {
  const __m256d kMax = _mm256_set1_pd(1 << 28), kMin = _mm256_set1_pd(-(1 << 28));
  __m256d t = _mm256_sub_pd(_mm256_mul_pd(_mm256_add_pd(c, _mm256_mul_pd(d, k)), size), _mm256_set1_pd(0.5));
  t = _mm256_blendv_pd(kMin, t, _mm256_cmp_pd(t, kMin, _CMP_GT_OQ));  // NaN too
  t = _mm256_min_pd(t, kMax);
  const __m256d whole = _mm256_floor_pd(t);
  *index = _mm256_cvttpd_epi32(whole);
  *weight = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(t, whole), _mm256_set1_pd(256.0)), _mm256_set1_pd(0.5)));
}

// The bilinear filter of m <= kChunk pixels at (u + du * (offset + k), v + dv * (offset + k)) (u
// and v the anchor's) over a level of 32-bit
// texels, eight at a time, with the general plan's coordinates, weights and rounding; `orBits`
// ORed into every texel read; with `nearTexels`, eight pixels whose texels lie within eight of
// each other in two rows load them at once (counted in *nearPixels). Under clamped addressing the edge texels are held; otherwise false
// (out undefined) when some pixel's four texels are not all inside the level.
__attribute__((target("avx2"))) bool FilterRunAvx2(const TextureLevel& t, double u, double du, double v, double dv, int m,
                                                   bool clampU, bool clampV, uint32_t orBits, bool nearTexels,
                                                   int offset, uint32_t* out, int* nearPixels) {
  const int* texels = reinterpret_cast<const int*>(t.texels);
  const __m256i pitch = _mm256_set1_epi32(t.pitchBytes / 4), lastU = _mm256_set1_epi32(t.width - 1),
                lastV = _mm256_set1_epi32(t.height - 1), zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
  const __m256i ors = _mm256_set1_epi32(int(orBits));
  const __m256d cu = _mm256_set1_pd(u), cv = _mm256_set1_pd(v), su = _mm256_set1_pd(du), sv = _mm256_set1_pd(dv);
  const __m256d w = _mm256_set1_pd(t.width), h = _mm256_set1_pd(t.height);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m128i rowIndex, rowWeight;
  LinearAxis4(cv, sv, _mm256_setzero_pd(), h, &rowIndex, &rowWeight);
  for (int k = 0; k < m; k += 8) {
    const __m256d k0 = _mm256_setr_pd(offset + k, offset + k + 1, offset + k + 2, offset + k + 3);
    const __m256d k1 = _mm256_add_pd(k0, _mm256_set1_pd(4));
    __m128i iu[2], iv[2], fu[2], fv[2];
    LinearAxis4(cu, su, k0, w, &iu[0], &fu[0]);
    LinearAxis4(cu, su, k1, w, &iu[1], &fu[1]);
    if (dv == 0) {  // c + 0 * k is c: every lane's as the first
      iv[0] = iv[1] = rowIndex, fv[0] = fv[1] = rowWeight;
    } else {
      LinearAxis4(cv, sv, k0, h, &iv[0], &fv[0]);
      LinearAxis4(cv, sv, k1, h, &iv[1], &fv[1]);
    }
    const __m256i x0 = _mm256_setr_m128i(iu[0], iu[1]), y0 = _mm256_setr_m128i(iv[0], iv[1]);
    const __m256i wu = _mm256_setr_m128i(fu[0], fu[1]), wv = _mm256_setr_m128i(fv[0], fv[1]);
    const Weights8 su8 = SpreadWeights(wu);
    const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(m - k), lane);  // lanes past m read texel 0
    __m256i x1 = _mm256_add_epi32(x0, one), y1 = _mm256_add_epi32(y0, one), xa = x0, ya = y0;
    if (clampU) {
      xa = _mm256_min_epi32(_mm256_max_epi32(xa, zero), lastU), x1 = _mm256_min_epi32(_mm256_max_epi32(x1, zero), lastU);
    } else {  // 0 <= x0 and x0 + 1 <= width - 1
      const __m256i out = _mm256_or_si256(_mm256_cmpgt_epi32(zero, xa), _mm256_cmpgt_epi32(x1, lastU));
      if (!_mm256_testz_si256(out, live)) return false;
    }
    if (clampV) {
      ya = _mm256_min_epi32(_mm256_max_epi32(ya, zero), lastV), y1 = _mm256_min_epi32(_mm256_max_epi32(y1, zero), lastV);
    } else {
      const __m256i out = _mm256_or_si256(_mm256_cmpgt_epi32(zero, ya), _mm256_cmpgt_epi32(y1, lastV));
      if (!_mm256_testz_si256(out, live)) return false;
    }
    if (nearTexels && t.width >= 8 && k + 8 <= m) {
      // Every pixel's texels in the same two texel rows, within eight texels of each other
      // (magnified or near it): those eight texels of each row loaded once and permuted.
      const int first = std::min(_mm256_cvtsi256_si32(xa), _mm256_extract_epi32(xa, 7));
      const int base = std::min(first, t.width - 8), top = _mm256_cvtsi256_si32(ya), bottom = _mm256_cvtsi256_si32(y1);
      const __m256i dx0 = _mm256_sub_epi32(xa, _mm256_set1_epi32(base)), dx1 = _mm256_sub_epi32(x1, _mm256_set1_epi32(base));
      const __m256i seven = _mm256_set1_epi32(7);
      const __m256i near = _mm256_and_si256(
          _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(dx0, seven), seven), _mm256_cmpeq_epi32(_mm256_max_epu32(dx1, seven), seven)),
          _mm256_and_si256(_mm256_cmpeq_epi32(ya, _mm256_set1_epi32(top)), _mm256_cmpeq_epi32(y1, _mm256_set1_epi32(bottom))));
      if (_mm256_testc_si256(near, live)) {  // every live lane near
        const int pitchWords = t.pitchBytes / 4;
        const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + size_t(top) * pitchWords + base));
        const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + size_t(bottom) * pitchWords + base));
        const __m256i c00 = _mm256_or_si256(_mm256_permutevar8x32_epi32(r0, dx0), ors);
        const __m256i c10 = _mm256_or_si256(_mm256_permutevar8x32_epi32(r0, dx1), ors);
        const __m256i c01 = _mm256_or_si256(_mm256_permutevar8x32_epi32(r1, dx0), ors);
        const __m256i c11 = _mm256_or_si256(_mm256_permutevar8x32_epi32(r1, dx1), ors);
        const __m256i filtered = LerpTexels8(LerpTexels8(c00, c10, su8), LerpTexels8(c01, c11, su8), SpreadWeights(wv));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), filtered);
        *nearPixels += 8;
        continue;
      }
    }
    const __m256i row0 = _mm256_and_si256(_mm256_mullo_epi32(ya, pitch), live);
    const __m256i row1 = _mm256_and_si256(_mm256_mullo_epi32(y1, pitch), live);
    xa = _mm256_and_si256(xa, live), x1 = _mm256_and_si256(x1, live);
    const __m256i c00 = _mm256_or_si256(_mm256_i32gather_epi32(texels, _mm256_add_epi32(row0, xa), 4), ors);
    const __m256i c10 = _mm256_or_si256(_mm256_i32gather_epi32(texels, _mm256_add_epi32(row0, x1), 4), ors);
    const __m256i c01 = _mm256_or_si256(_mm256_i32gather_epi32(texels, _mm256_add_epi32(row1, xa), 4), ors);
    const __m256i c11 = _mm256_or_si256(_mm256_i32gather_epi32(texels, _mm256_add_epi32(row1, x1), 4), ors);
    const __m256i filtered = LerpTexels8(LerpTexels8(c00, c10, su8), LerpTexels8(c01, c11, su8), SpreadWeights(wv));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), filtered);
  }
  return true;
}

// The horizontal half of FilterRunAvx2, for axis-aligned mappings (u the same in every row, v in
// every column): the rows then need only the vertical lerp of two filtered texel rows, and a
// texel row serves every pixel row that reads it. FilterColumns holds eight pixels' texel columns
// and u weights, found once for all rows: offsets from `base` into eight texels loaded at once
// (magnified or near it), or (base < 0) the columns themselves for a gather.
struct FilterColumns {
  alignas(32) int32_t c0[8], c1[8], weight[8];
  int base;
};

// The columns of m <= kChunk pixels from u (the anchor's) stepped by du from `offset`, eight a
// group (lanes past m read column 0); false when some pixel's two texels are not both inside a
// row (unclamped).
__attribute__((target("avx2"))) bool FindFilterColumnsAvx2(const TextureLevel& t, double u, double du, int m, bool clampU,
                                                           bool nearTexels, int offset, FilterColumns* out) {
  const __m256i lastU = _mm256_set1_epi32(t.width - 1), zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
  const __m256i seven = _mm256_set1_epi32(7), lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256d cu = _mm256_set1_pd(u), su = _mm256_set1_pd(du), w = _mm256_set1_pd(t.width);
  for (int k = 0; k < m; k += 8, ++out) {
    const __m256d k0 = _mm256_setr_pd(offset + k, offset + k + 1, offset + k + 2, offset + k + 3);
    const __m256d k1 = _mm256_add_pd(k0, _mm256_set1_pd(4));
    __m128i iu[2], fu[2];
    LinearAxis4(cu, su, k0, w, &iu[0], &fu[0]);
    LinearAxis4(cu, su, k1, w, &iu[1], &fu[1]);
    const __m256i x0 = _mm256_setr_m128i(iu[0], iu[1]);
    const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(m - k), lane);
    __m256i x1 = _mm256_add_epi32(x0, one), xa = x0;
    if (clampU) {
      xa = _mm256_min_epi32(_mm256_max_epi32(xa, zero), lastU), x1 = _mm256_min_epi32(_mm256_max_epi32(x1, zero), lastU);
    } else {
      const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(zero, xa), _mm256_cmpgt_epi32(x1, lastU));
      if (!_mm256_testz_si256(outside, live)) return false;
    }
    xa = _mm256_and_si256(xa, live), x1 = _mm256_and_si256(x1, live);
    const int base = std::min(std::min(_mm256_cvtsi256_si32(xa), _mm256_extract_epi32(xa, 7)), t.width - 8);
    const __m256i d0 = _mm256_sub_epi32(xa, _mm256_set1_epi32(base)), d1 = _mm256_sub_epi32(x1, _mm256_set1_epi32(base));
    const __m256i near = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(d0, seven), seven),
                                          _mm256_cmpeq_epi32(_mm256_max_epu32(d1, seven), seven));
    const bool loadEight = nearTexels && base >= 0 && _mm256_testc_si256(near, _mm256_set1_epi32(-1));
    out->base = loadEight ? base : -1;
    _mm256_store_si256(reinterpret_cast<__m256i*>(out->c0), loadEight ? d0 : xa);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out->c1), loadEight ? d1 : x1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out->weight), _mm256_setr_m128i(fu[0], fu[1]));
  }
  return true;
}

// Texel row r filtered along u over the groups covering m pixels: each pixel's two texels (ORed
// with orBits) lerped by its weight, whole groups of eight written. Returns the groups whose eight
// texels were loaded at once.
__attribute__((target("avx2"))) int FilterTexelRowAvx2(const TextureLevel& t, int r, const FilterColumns* columns, int m,
                                                       uint32_t orBits, uint32_t* out) {
  const int* texels = reinterpret_cast<const int*>(t.texels + size_t(r) * size_t(t.pitchBytes));
  const __m256i ors = _mm256_set1_epi32(int(orBits));
  int loaded = 0;
  for (int k = 0; k < m; k += 8, ++columns) {
    const __m256i i0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(columns->c0));
    const __m256i i1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(columns->c1));
    __m256i a, b;
    if (columns->base >= 0) {
      const __m256i row = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + columns->base));
      a = _mm256_permutevar8x32_epi32(row, i0), b = _mm256_permutevar8x32_epi32(row, i1);
      ++loaded;
    } else {
      a = _mm256_i32gather_epi32(texels, i0, 4), b = _mm256_i32gather_epi32(texels, i1, 4);
    }
    const Weights8 w = SpreadWeights(_mm256_load_si256(reinterpret_cast<const __m256i*>(columns->weight)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), LerpTexels8(_mm256_or_si256(a, ors), _mm256_or_si256(b, ors), w));
  }
  return loaded;
}

// LinearAxis4's floor and weight of the one coordinate c.
__attribute__((target("avx2"))) void LinearCoordinateAvx2(double c, double size, int* index, int* weight) {
  __m128i i, w;
  LinearAxis4(_mm256_set1_pd(c), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_set1_pd(size), &i, &w);
  *index = _mm_cvtsi128_si32(i), *weight = _mm_cvtsi128_si32(w);
}

// out[k] = LerpTexels(a[k], b[k], weight) for whole groups of eight covering m.
__attribute__((target("avx2"))) void LerpTexelRowsAvx2(const uint32_t* a, const uint32_t* b, int m, int weight, uint32_t* out) {
  const Weights8 w = SpreadWeights(_mm256_set1_epi32(weight));
  for (int k = 0; k < m; k += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), LerpTexels8(x, y, w));
  }
}
#endif

}  // namespace

namespace {

constexpr double kOne = 4294967296.0;  // 32.32 fixed point texel coordinates
constexpr int kCachedRow = 4096;       // the longest row FilteredRowCache keeps
constexpr int kLongestAxisRow = 2048;  // the longest row AxisColumns finds the columns of

int64_t FixedFloor(double d) {
  int64_t i = int64_t(d);
  return i > d ? i - 1 : i;
}
// Both ends in [0, size) texels: 0 <= a < size << 32, one unsigned comparison each.
bool Inside(int64_t a, int64_t b, uint64_t limit) { return uint64_t(a) < limit && uint64_t(b) < limit; }

const TextureLevel& Level(const PixelPipeline& p) { return *p.state.textures[0]; }
// The fixed point texel steps along a row (FitsFixedPoint holding).
// A texel a pixel along rows: v the same along a row, and u stepping by 1 / width, within 2^-40 of
// it (RowU then checks each run's texel columns).
bool OneToOne(const PixelPipeline& p, const Primitive& prim) {
  return prim.v.dx == 0 && std::fabs(prim.u.dx * Level(p).width - 1) <= 0x1p-40;
}
bool InPlace32(const PixelPipeline& p, const Primitive& prim) {
  return p.Uses(Shortcut::InPlaceRows) && p.texelRows32 && OneToOne(p, prim);
}
bool InPlace16(const PixelPipeline& p, const Primitive& prim) {
  return p.Uses(Shortcut::TexelRowRuns) && p.texelRows16 && OneToOne(p, prim) && Level(p).pitchBytes % 2 == 0;
}
bool AxisAligned(const Primitive& prim) { return prim.u.dy == 0 && prim.v.dx == 0 && std::isfinite(prim.v.dy); }
// 32-bit texels whose every index fits a gather's 32-bit offset, at the AVX2 level.
bool Wide(const PixelPipeline& p) {
  const TextureLevel& t = Level(p);
  return HasAvx2() && p.texelRows32 && t.pitchBytes % 4 == 0 && int64_t(t.pitchBytes / 4) * t.height < (int64_t(1) << 31);
}
// The exponent of the lowest set bit of a finite v other than 0.
int LowestBit(double v) { return LowestSetBit(v); }

// Whether every a + d * k, 0 <= k < steps, is exact (d a power of two, so d * k is): a and d are
// whole multiples of 2^e, the lower of their lowest bits, and no sum reaches 2^(e + 53).
bool ExactSteps(double a, double d, int steps) {
  if (!std::isfinite(a)) return false;
  const int e = a == 0 ? LowestBit(d) : std::min(LowestBit(a), LowestBit(d));
  return std::fabs(a) + std::fabs(d) * steps < PowerOfTwo(e + 53);
}

// Whether the pixels offset <= k < offset + m of an anchor's run read the texel columns c, c + 1,
// ... in turn (c that of the first, *column), as the general plan computes them: floor((u + du *
// k) * width), u the anchor's. Exact sums (ExactSteps, a power-of-two width) always do; otherwise
// each t = (u + du * k) * width lies within E of the first's plus k - offset (three roundings of
// at most 2^-53 of t, of the step's and of du * width's distance from 1 over the run), so when the
// first's fraction lies E or more inside its texel column, so does every pixel's.
bool ConsecutiveColumns(double u, double du, double width, int offset, int m, double* column) {
  const double t0 = (u + du * offset) * width, t1 = (u + du * (offset + m - 1)) * width;
  if (!(std::fabs(t0) < 0x1p40 && std::fabs(t1) < 0x1p40)) return false;
  *column = std::floor(t0);
  if (ExactSteps(u, du, offset + m) && du * width == 1 && std::bit_cast<uint64_t>(width) << 12 == 0) return true;
  const double e = (256 + 4 * std::max(std::fabs(t0), std::fabs(t1))) * 0x1p-52 +
                   double(offset + m) * (std::fabs(du * width - 1) + 0x1p-51);
  return t0 - *column >= e && t0 + e < *column + 1 && std::floor(t1) == *column + (m - 1);
}

// The texel column of row y's pixel x0, in 32.32 fixed point (its fraction 0), for one-to-one
// rows whose pixels x0 <= x < x1 read the texel columns after it in turn as the general plan's
// runs compute them (ConsecutiveColumns, run by run); -1 otherwise.
int64_t RowU(const PixelPipeline& p, const Primitive& prim, int x0, int x1, int y) {
  const double du = prim.u.dx, width = Level(p).width;
  double first = 0;  // the column of pixel x0
  for (int x = x0, next = 0; x < x1; x = next) {
    next = UVRunEnd(x, x1);
    const int a = UVAnchor(x);
    double column = 0;  // pixel x's
    if (!ConsecutiveColumns(prim.u.At(a, y), du, width, x - a, next - x, &column)) return -1;
    if (x == x0) first = column;
    else if (column != first + (x - x0)) return -1;
  }
  return first >= 0 && first < 0x1p30 ? int64_t(first) << 32 : -1;
}
// The texel row of an axis-aligned rectangle's row y (v the same along it), -1 when too far out;
// the sums of the rows further down, At's sums in At's order.
double AxisTexelRow(const PixelPipeline& p, const Primitive& prim, int x0, int y) {
  const double v0 = (prim.v.c + prim.v.dx * x0 + prim.v.dy * y) * Level(p).height;
  return std::fabs(v0) < 1e8 ? double(FixedFloor(v0)) : -1;
}
// Row y's fixed point texel origin (U, V), false when the row does not read inside the texture.
// (one-to-one rows, OneToOne holding)
bool TexelOrigin(const PixelPipeline& p, const Primitive& prim, int x0, int x1, int y, int64_t& U, int64_t& V) {
  const TextureLevel& t = Level(p);
  const double v0 = prim.v.At(x0, y) * t.height;
  if (!(std::fabs(v0) < 1e8)) return false;
  U = RowU(p, prim, x0, x1, y), V = FixedFloor(v0 * kOne);
  return Inside(U, U + (int64_t(x1 - x0 - 1) << 32), uint64_t(t.width) << 32) && Inside(V, V, uint64_t(t.height) << 32);
}

// What ChoosePath found for the paths reading one texel column.
struct OneColumn {
  int64_t U = -1;       // row top's first texel column, in fixed point (RowU)
  double first = 0;     // row top's texel row (AxisTexelRow)
  bool bound = false;   // the rows shown consecutive by the ConsecutiveBound shortcut
};

// One call of TexturedRows: what its path reads, and what it counts.
struct Rows {
  const PixelPipeline& p;
  const Primitive& prim;
  const TextureLevel& t;
  int x0, x1, n;
  RowShade shade;
  int64_t U = -1;  // for the paths reading one texel column: row top's first, in fixed point (RowU)
  double firstRow = 0;  // ConsecutiveRows: row top's texel row
  bool bound = false;   // ... shown by the ConsecutiveBound shortcut
  int written = 0;
  uint64_t own = 0;  // pixels the path shaded itself (not prim.fallback)

  uint32_t* Target(int y) const { return TargetRow(p, y); }
  void Fallback(int y, int from, int to) const { prim.fallback(p, prim, y, from, to); }
  // A run of m pixels shaded from its texels by the plan's row routine.
  template <bool M, bool B>
  void Shade(const uint32_t* texels, int y, int x, int m) {
    written += p.shadeRow[M][B](texels, Target(y) + x, m, shade);
    own += uint64_t(m);
  }
};

// A4R4G4B4 rows read in place that read one texel column from texel rows one after another,
// gathered and shaded in one call: the first of them, its texels, and how many.
template <bool M, bool B>
struct Runs16 {
  Rows& r;
  int top = 0, rows = 0;
  int64_t U = 0, V = 0;
  void Flush() {
    if (rows == 0) return;
    const TextureLevel& t = r.t;
    const uint8_t* texelRow = t.texels + size_t(V >> 32) * size_t(t.pitchBytes);
    r.written += r.p.shadeRow16[M][B](reinterpret_cast<const uint16_t*>(texelRow) + (U >> 32), size_t(t.pitchBytes) / 2,
                                      r.Target(top) + r.x0, size_t(r.p.target.pitchPixels), r.n, rows, r.shade);
    r.own += uint64_t(r.n) * uint64_t(rows);
    rows = 0;
  }
  // Row y from texel (U, V): added to the run when it reads the next texel row of its column.
  void Add(int y, int64_t u, int64_t v) {
    if (rows > 0 && (u >> 32) == (U >> 32) && (v >> 32) == (V >> 32) + rows) {
      ++rows;
      return;
    }
    Flush();
    top = y, rows = 1, U = u, V = v;
  }
};

template <bool M, bool B>
void FilteredRunsPath(Rows& r, int top, int bottom) {
  const PixelPipeline& p = r.p;
  const Primitive& prim = r.prim;
  const TextureLevel& t = r.t;
  const double w = t.width, h = t.height;
  const bool clampU = p.state.samplers[0].addressU == TextureAddress::Clamp;
  const bool clampV = p.state.samplers[0].addressV == TextureAddress::Clamp;
#if defined(TW_RASTER_X86)
  const bool wide = Wide(p), near = p.Uses(Shortcut::FilterNearTexels);
  const uint32_t orBits = t.format == TexelFormat::X8R8G8B8 ? 0xFF000000u : 0;
#endif
  for (int y = top; y < bottom; ++y) {
    for (int x = r.x0, next = 0; x < r.x1; x = next) {  // one anchor's run at a time
      next = UVRunEnd(x, r.x1);
      const int m = next - x, a = UVAnchor(x), offset = x - a;
      const double u = prim.u.At(a, y), v = prim.v.At(a, y);
#if defined(TW_RASTER_X86)
      if (wide) {
        uint32_t filtered[kChunk];
        int nearPixels = 0;
        if (FilterRunAvx2(t, u, prim.u.dx, v, prim.v.dx, m, clampU, clampV, orBits, near, offset, filtered,
                          &nearPixels)) {
          r.Shade<M, B>(filtered, y, x, m);
          p.Took(Shortcut::FilterNearTexels, uint64_t(nearPixels));
        } else {
          r.Fallback(y, x, x + m);
        }
        continue;
      }
#endif
      // The general plan's coordinates and sampler; a run needing addressing (clamp aside) is its.
      double us[kChunk], vs[kChunk];
      bool in = true;
      for (int k = 0; k < m && in; ++k) {
        us[k] = u + prim.u.dx * (offset + k), vs[k] = v + prim.v.dx * (offset + k);
        const double tu = std::floor(LinearTexelCoordinate(us[k], w)), tv = std::floor(LinearTexelCoordinate(vs[k], h));
        in = (clampU || (tu >= 0 && tu + 1 < w)) && (clampV || (tv >= 0 && tv + 1 < h));
      }
      if (!in) {
        r.Fallback(y, x, x + m);
        continue;
      }
      uint32_t filtered[kChunk];
      p.sample[0][prim.minify[0]](t, p.state.samplers[0], us, vs, m, filtered);
      r.Shade<M, B>(filtered, y, x, m);
    }
  }
}

template <bool M, bool B>
void FilteredRowCachePath(Rows& r, int top, int bottom) {
#if defined(TW_RASTER_X86)
  const PixelPipeline& p = r.p;
  const Primitive& prim = r.prim;
  const TextureLevel& t = r.t;
  const int x0 = r.x0, x1 = r.x1;
  const bool clampU = p.state.samplers[0].addressU == TextureAddress::Clamp;
  const bool clampV = p.state.samplers[0].addressV == TextureAddress::Clamp;
  const uint32_t orBits = t.format == TexelFormat::X8R8G8B8 ? 0xFF000000u : 0;
  // The cached rows' memory, kept per thread; without it (out of memory) the runs.
  thread_local std::vector<uint32_t> cache;
  thread_local std::vector<FilterColumns> columns;
  try {
    cache.resize(2 * size_t(kCachedRow + 8));
    columns.resize(size_t(kCachedRow / kChunk + 2) * (kChunk / 8));
  } catch (const std::bad_alloc&) {
    return FilteredRunsPath<M, B>(r, top, bottom);
  }
  // u the same in every row and v in every column: the filtered texel rows a row lerps kept for
  // the rows after it (with the chunks whose texels lie inside).
  uint32_t* filteredRow[2] = {cache.data(), cache.data() + kCachedRow + 8};
  int cachedIndex[2] = {-1, -1};
  // One anchor's run a chunk c (eight groups of columns each): the chunk's texels lie inside (or clamp).
  bool inside[kCachedRow / kChunk + 2];
  const bool near = p.Uses(Shortcut::FilterNearTexels);
  for (int x = x0, c = 0, next = 0; x < x1; x = next, ++c) {
    next = UVRunEnd(x, x1);
    inside[c] = FindFilterColumnsAvx2(t, prim.u.At(UVAnchor(x), top), prim.u.dx, next - x, clampU, near,
                                      x - UVAnchor(x), columns.data() + c * (kChunk / 8));
  }
  auto texelRow = [&](int row, int keep) -> const uint32_t* {
    for (int i = 0; i < 2; ++i)
      if (cachedIndex[i] == row) return filteredRow[i];
    const int slot = cachedIndex[0] == keep ? 1 : 0;
    // In order: a chunk's last group may run past it into the next chunk's, which comes after.
    for (int x = x0, c = 0, next = 0; x < x1; x = next, ++c) {
      next = UVRunEnd(x, x1);
      if (inside[c]) {
        const int groupsNear = FilterTexelRowAvx2(t, row, columns.data() + c * (kChunk / 8), next - x, orBits,
                                                  filteredRow[slot] + (x - x0));
        p.Took(Shortcut::FilterNearTexels, uint64_t(groupsNear) * 8);
      }
    }
    cachedIndex[slot] = row;
    return filteredRow[slot];
  };
  for (int y = top; y < bottom; ++y) {
    int r0 = 0, wv = 0;
    LinearCoordinateAvx2(prim.v.At(x0, y), t.height, &r0, &wv);
    int r1 = r0 + 1;
    bool rowInside = true;
    if (clampV) r0 = std::clamp(r0, 0, t.height - 1), r1 = std::clamp(r1, 0, t.height - 1);
    else rowInside = r0 >= 0 && r1 <= t.height - 1;
    if (!rowInside) {
      r.Fallback(y, x0, x1);
      continue;
    }
    const uint32_t* a = texelRow(r0, r1);
    const uint32_t* b = texelRow(r1, r0);
    for (int x = x0, c = 0, next = 0; x < x1; x = next, ++c) {
      next = UVRunEnd(x, x1);
      const int m = next - x;
      if (!inside[c]) {
        r.Fallback(y, x, x + m);
        continue;
      }
      uint32_t filtered[kChunk];
      LerpTexelRowsAvx2(a + (x - x0), b + (x - x0), m, wv, filtered);
      r.Shade<M, B>(filtered, y, x, m);
    }
  }
#else
  FilteredRunsPath<M, B>(r, top, bottom);
#endif
}

template <bool M, bool B>
void ConsecutiveRowsPath(Rows& r, int top, int bottom) {
  // Every row in range and one texel row after the other: shaded by one call.
  const PixelPipeline& p = r.p;
  const TextureLevel& t = r.t;
  const int64_t U = r.U;
  const double first = r.firstRow;
  const int rows = bottom - top;
  if (p.texelRows16) {
    Runs16<M, B> runs{r, top, rows, U, int64_t(first) << 32};
    runs.Flush();
  } else {
    const uint8_t* rowBytes = t.texels + size_t(first) * size_t(t.pitchBytes);
    r.written += p.shadeRows[M][B](reinterpret_cast<const uint32_t*>(rowBytes) + (U >> 32), size_t(t.pitchBytes) / 4,
                                   r.Target(top) + r.x0, size_t(p.target.pitchPixels), r.n, rows, r.shade);
    r.own += uint64_t(r.n) * uint64_t(rows);
  }
  if (r.bound) p.Took(Shortcut::ConsecutiveBound, uint64_t(r.n) * uint64_t(rows));
}

template <bool M, bool B>
void OneColumnRowsPath(Rows& r, int top, int bottom) {
  // Axis-aligned, texel for pixel (a glyph cell): u is the same on every row and v along each, so
  // one texel column serves every row and each row needs only its texel row.
  const PixelPipeline& p = r.p;
  const TextureLevel& t = r.t;
  const int64_t U = r.U;
  const bool inPlace = !p.texelRows16;
  Runs16<M, B> runs{r};
  for (int y = top; y < bottom; ++y) {
    const double texelRow = AxisTexelRow(p, r.prim, r.x0, y);
    if (texelRow < 0 || texelRow >= t.height) {
      runs.Flush();
      r.Fallback(y, r.x0, r.x1);  // addressing needed
      continue;
    }
    const uint8_t* rowBytes = t.texels + size_t(texelRow) * size_t(t.pitchBytes);
    if (inPlace) r.Shade<M, B>(reinterpret_cast<const uint32_t*>(rowBytes) + (U >> 32), y, r.x0, r.n);
    else runs.Add(y, U, int64_t(texelRow) << 32);
  }
  runs.Flush();
}

// The texel columns of AxisColumns's anchors' runs along a row [x0, x1): they depend on u's
// plane, the texture's width and the row's ends, and on no row, since u does not change down a
// column (u.dy is 0, so At(a, y) is c + dx * a plus a zero, the same sum, or a zero of the other
// sign, which reads the same column). Kept per thread for the next call with the same inputs
// bit for bit: the spans of a depth-tested rectangle come one row a call.
struct AxisColumnRuns {
  uint64_t c = 0, dx = 0, dy = 0;
  int width = -1, x0 = 0, x1 = -1;
  bool inPlace = false;
  int columns[kLongestAxisRow];
  bool inside[kLongestAxisRow / kChunk + 2];  // by anchor's run
  // ... and the run's columns one after another: its texels read in place (32-bit texels).
  bool consecutive[kLongestAxisRow / kChunk + 2];

  bool Same(const Plane& u, int w, int from, int to, bool place) const {
    return c == std::bit_cast<uint64_t>(u.c) && dx == std::bit_cast<uint64_t>(u.dx) &&
           dy == std::bit_cast<uint64_t>(u.dy) && width == w && x0 == from && x1 == to && inPlace == place;
  }
  void Find(const Plane& u, int w, int from, int to, bool place) {
    c = std::bit_cast<uint64_t>(u.c), dx = std::bit_cast<uint64_t>(u.dx), dy = std::bit_cast<uint64_t>(u.dy);
    width = w, x0 = from, x1 = to, inPlace = place;
    for (int x = x0, k = 0, next = 0; x < x1; x = next, ++k) {
      next = UVRunEnd(x, x1);
      int* run = columns + (x - x0);
      inside[k] = TexelIndices(u.At(UVAnchor(x), 0), u.dx, w, next - x, run, x - UVAnchor(x));
      consecutive[k] = inPlace && inside[k];
      for (int i = 1; i < next - x && consecutive[k]; ++i) consecutive[k] = run[i] == run[0] + i;
    }
  }
};

template <bool M, bool B>
void AxisColumnsPath(Rows& r, int top, int bottom) {
  // Scaled and axis-aligned: the texel columns of the runs below are the same on every row (u
  // does not change down a column) and each row reads one texel row (v does not change along
  // it), so the columns are found once (or kept from the call before, AxisColumnRuns) and each
  // row's texel row once.
  const PixelPipeline& p = r.p;
  const Primitive& prim = r.prim;
  const TextureLevel& t = r.t;
  const int x0 = r.x0, x1 = r.x1;
  const bool inPlace = p.Uses(Shortcut::InPlaceRows) && p.texelRows32 && t.pitchBytes % 4 == 0;
  thread_local AxisColumnRuns found;
  if (!found.Same(prim.u, t.width, x0, x1, inPlace)) found.Find(prim.u, t.width, x0, x1, inPlace);
  const int* columns = found.columns;
  const bool* columnsInside = found.inside;
  const bool* consecutive = found.consecutive;
  uint64_t inPlacePixels = 0;
  int rows[kChunk];
  const TextureAddress addressV = p.state.samplers[0].addressV;
  for (int y = top; y < bottom; ++y) {
    // The row's texel row as the point sampler addresses it (a quad's last row at v = 1, say).
    const int texelRow = PointTexelIndex(addressV, prim.v.At(x0, y) * t.height, t.height);
    if (texelRow < 0) {
      r.Fallback(y, x0, x1);  // the border colour
      continue;
    }
    std::fill(rows, rows + std::min(kChunk, r.n), texelRow);
    for (int x = x0, c = 0, next = 0; x < x1; x = next, ++c) {
      next = UVRunEnd(x, x1);
      const int m = next - x;
      if (!columnsInside[c]) {
        r.Fallback(y, x, x + m);
        continue;
      }
      if (consecutive[c]) {
        const uint8_t* rowBytes = t.texels + size_t(texelRow) * size_t(t.pitchBytes);
        r.Shade<M, B>(reinterpret_cast<const uint32_t*>(rowBytes) + columns[x - x0], y, x, m);
        inPlacePixels += uint64_t(m);
        continue;
      }
      uint32_t gathered[kChunk];
      p.gather(t, columns + (x - x0), rows, m, gathered);
      r.Shade<M, B>(gathered, y, x, m);
    }
  }
  p.Took(Shortcut::InPlaceRows, inPlacePixels);
}

template <bool M, bool B>
void ScaledRunsPath(Rows& r, int top, int bottom) {
  // Scaled: the general plan's texel indices, from its coordinates (stepped from each run's
  // anchor); a run that reaches outside the texture is the general plan's.
  const Primitive& prim = r.prim;
  const TextureLevel& t = r.t;
  for (int y = top; y < bottom; ++y)
    for (int x = r.x0, next = 0; x < r.x1; x = next) {
      next = UVRunEnd(x, r.x1);
      const int m = next - x, a = UVAnchor(x);
      int iu[kChunk], iv[kChunk];
      if (!TexelIndices(prim.u.At(a, y), prim.u.dx, t.width, m, iu, x - a) ||
          !TexelIndices(prim.v.At(a, y), prim.v.dx, t.height, m, iv, x - a)) {
        r.Fallback(y, x, x + m);
        continue;
      }
      uint32_t gathered[kChunk];
      r.p.gather(t, iu, iv, m, gathered);
      r.Shade<M, B>(gathered, y, x, m);
    }
}

template <bool M, bool B>
void InPlaceEachRowPath(Rows& r, int top, int bottom) {
  const PixelPipeline& p = r.p;
  const TextureLevel& t = r.t;
  const bool inPlace = InPlace32(p, r.prim);
  Runs16<M, B> runs{r};
  for (int y = top; y < bottom; ++y) {
    int64_t U = 0, V = 0;
    if (!TexelOrigin(p, r.prim, r.x0, r.x1, y, U, V)) {
      // Not one texel after another (on a texel edge, say), or addressing needed: each run's
      // texel indices from its coordinates.
      runs.Flush();
      ScaledRunsPath<M, B>(r, y, y + 1);
      continue;
    }
    if (inPlace) {
      // One texel a pixel along a texture row: the texels are read in place.
      const uint8_t* texelRow = t.texels + size_t(V >> 32) * size_t(t.pitchBytes);
      r.Shade<M, B>(reinterpret_cast<const uint32_t*>(texelRow) + (U >> 32), y, r.x0, r.n);
    } else {
      runs.Add(y, U, V);
    }
  }
  runs.Flush();
}

}  // namespace

const char* TexturedPathName(TexturedPath path) {
  switch (path) {
    case TexturedPath::Fallback: return "Fallback";
    case TexturedPath::FilteredRowCache: return "FilteredRowCache";
    case TexturedPath::FilteredRuns: return "FilteredRuns";
    case TexturedPath::ConsecutiveRows: return "ConsecutiveRows";
    case TexturedPath::OneColumnRows: return "OneColumnRows";
    case TexturedPath::AxisColumns: return "AxisColumns";
    case TexturedPath::ScaledRuns: return "ScaledRuns";
    case TexturedPath::InPlaceEachRow: return "InPlaceEachRow";
  }
  return "?";
}

bool FitsFixedPoint(const PixelPipeline& p, const Primitive& prim, int x0, int x1) {
  const TextureLevel& t = Level(p);
  const double du = prim.u.dx * t.width, dv = prim.v.dx * t.height;
  return std::fabs(du) < 4096 && std::fabs(dv) < 4096 && x1 - x0 < 32768;
}

bool FiltersLinearly(const PixelPipeline& p, const Primitive& prim) {
  return p.linearFilter[prim.minify[0]] && !prim.pointSample[0];
}

bool CachesFilteredRows(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0, int x1) {
#if defined(TW_RASTER_X86)
  return p.Uses(Shortcut::FilteredRowCache) && FiltersLinearly(p, prim) && Wide(p) && prim.u.dy == 0 &&
         prim.v.dx == 0 && bottom - top >= 2 && x1 - x0 <= kCachedRow;
#else
  (void)p, (void)prim, (void)top, (void)bottom, (void)x0, (void)x1;
  return false;
#endif
}

bool ReadsTexelForPixel(const PixelPipeline& p, const Primitive& prim) { return InPlace32(p, prim) || InPlace16(p, prim); }

namespace {

// ReadsOneTexelColumn, giving the column: row top's first (RowU) in *U.
bool OneTexelColumn(const PixelPipeline& p, const Primitive& prim, int top, int x0, int x1, int64_t* U) {
  if (!ReadsTexelForPixel(p, prim) || !AxisAligned(prim)) return false;
  *U = RowU(p, prim, x0, x1, top);
  return Inside(*U, *U + (int64_t(x1 - x0 - 1) << 32), uint64_t(Level(p).width) << 32);
}

// ReadsConsecutiveTexelRows where ReadsOneTexelColumn holds; the rows' first texel row in
// column->first and whether the ConsecutiveBound shortcut showed them in column->bound.
bool ConsecutiveTexelRowsOfOneColumn(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0,
                                     OneColumn* column) {
  const TextureLevel& t = Level(p);
  const double first = AxisTexelRow(p, prim, x0, top);
  column->first = first;
  if (!(first >= 0 && first + (bottom - top) <= t.height && (p.texelRows16 || t.pitchBytes % 4 == 0))) return false;
  const double c = prim.v.c + prim.v.dx * x0;
  if (p.Uses(Shortcut::ConsecutiveBound) && ConsecutiveBoundHolds(c, prim.v.dy, t.height, top, bottom - top, first))
    return column->bound = true;
  return ConsecutiveTexelRows(c, prim.v.dy, t.height, top, bottom - top, first, false);
}

// ChooseTexturedPath, giving what the paths reading one texel column found (OneTexelColumn,
// ConsecutiveTexelRowsOfOneColumn) in *column.
TexturedPath ChoosePath(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0, int x1,
                        OneColumn* column) {
  if (!FitsFixedPoint(p, prim, x0, x1)) return TexturedPath::Fallback;
  if (FiltersLinearly(p, prim))
    return CachesFilteredRows(p, prim, top, bottom, x0, x1) ? TexturedPath::FilteredRowCache : TexturedPath::FilteredRuns;
  if (OneTexelColumn(p, prim, top, x0, x1, &column->U))
    return p.Uses(Shortcut::ConsecutiveRows) && ConsecutiveTexelRowsOfOneColumn(p, prim, top, bottom, x0, column)
               ? TexturedPath::ConsecutiveRows
               : TexturedPath::OneColumnRows;
  if (ScalesAlongAxes(p, prim, x0, x1)) return TexturedPath::AxisColumns;
  return ReadsTexelForPixel(p, prim) ? TexturedPath::InPlaceEachRow : TexturedPath::ScaledRuns;
}

}  // namespace

bool ReadsOneTexelColumn(const PixelPipeline& p, const Primitive& prim, int top, int x0, int x1) {
  int64_t U = 0;
  return OneTexelColumn(p, prim, top, x0, x1, &U);
}

bool ReadsConsecutiveTexelRows(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0, int x1) {
  OneColumn column;
  return p.Uses(Shortcut::ConsecutiveRows) && ReadsOneTexelColumn(p, prim, top, x0, x1) &&
         ConsecutiveTexelRowsOfOneColumn(p, prim, top, bottom, x0, &column);
}

bool ScalesAlongAxes(const PixelPipeline& p, const Primitive& prim, int x0, int x1) {
  return p.Uses(Shortcut::AxisColumns) && AxisAligned(prim) && x1 - x0 <= kLongestAxisRow;
}

TexturedPath ChooseTexturedPath(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0, int x1) {
  OneColumn column;
  return ChoosePath(p, prim, top, bottom, x0, x1, &column);
}

namespace {

// The row shading's settings for one call of TexturedRows over [x0, x1), with what the paths
// reading one texel column found.
Rows RowsOf(const PixelPipeline& p, const Primitive& prim, int x0, int x1, const OneColumn& column) {
  Rows r{p, prim, Level(p), x0, x1, x1 - x0, RowShade{prim.modulate, p.texelOr, p.blend.destAlphaFill, p.blend.forceAlpha}};
  r.shade.alphaLo = p.alphaLo;
  r.U = column.U;
  r.firstRow = column.first;
  r.bound = column.bound;
  r.shade.alphaHi = p.alphaHi;
  // Every path shades a row in runs that end at x1 or before it, each in blocks of eight from its
  // start: a run's last block ends before the run's end plus seven, and where that is past the
  // run, the next run shades those pixels after it (or they lie past x1). When x1 + 7 lies inside
  // the target row, a last block may be written back whole; no other thread writes that row,
  // since a band holds whole rows.
  r.shade.wholeLastBlock = p.Uses(Shortcut::WholeLastBlock) && x1 + 7 <= p.target.pitchPixels;
  r.shade.shortcuts = p.shortcuts;
  r.shade.taken = p.taken;
  return r;
}

// What a path's call counts: its pixels by shortcut, and those written by the plan.
void CountRows(const PixelPipeline& p, const Primitive& prim, TexturedPath path, Shortcut shortcut, const Rows& r) {
  if (int(shortcut) < kShortcutCount) p.Took(shortcut, r.own);
  // Texels read in place, by either width.
  if (path == TexturedPath::ConsecutiveRows || path == TexturedPath::OneColumnRows ||
      path == TexturedPath::InPlaceEachRow)
    p.Took(p.texelRows16 ? Shortcut::TexelRowRuns : Shortcut::InPlaceRows, r.own);
  if (prim.pointSample[0]) p.Took(Shortcut::WholeTexels, r.own);
  p.drawn[int(prim.plan)] += uint64_t(r.written);
}

}  // namespace

template <bool Modulate, bool Blend>
void TexturedRows(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0, int x1) {
  OneColumn column;
  const TexturedPath path = ChoosePath(p, prim, top, bottom, x0, x1, &column);
  if (path == TexturedPath::Fallback) {
    for (int y = top; y < bottom; ++y) prim.fallback(p, prim, y, x0, x1);
    return;
  }
  Rows r = RowsOf(p, prim, x0, x1, column);
  Shortcut shortcut = Shortcut(kShortcutCount);  // the path's, if it is one
  switch (path) {
    case TexturedPath::Fallback: break;
    case TexturedPath::FilteredRowCache: FilteredRowCachePath<Modulate, Blend>(r, top, bottom), shortcut = Shortcut::FilteredRowCache; break;
    case TexturedPath::FilteredRuns: FilteredRunsPath<Modulate, Blend>(r, top, bottom); break;
    case TexturedPath::ConsecutiveRows: ConsecutiveRowsPath<Modulate, Blend>(r, top, bottom), shortcut = Shortcut::ConsecutiveRows; break;
    case TexturedPath::OneColumnRows: OneColumnRowsPath<Modulate, Blend>(r, top, bottom); break;
    case TexturedPath::AxisColumns: AxisColumnsPath<Modulate, Blend>(r, top, bottom), shortcut = Shortcut::AxisColumns; break;
    case TexturedPath::ScaledRuns: ScaledRunsPath<Modulate, Blend>(r, top, bottom); break;
    case TexturedPath::InPlaceEachRow: InPlaceEachRowPath<Modulate, Blend>(r, top, bottom); break;
  }
  CountRows(p, prim, path, shortcut, r);
}

bool KnownRowsOf(const PixelPipeline& p, const Primitive& prim, KnownRows* known) {
  int m = 0, b = 0;
  switch (prim.plan) {
    case Plan::Textured: break;
    case Plan::TexturedModulate: m = 1; break;
    case Plan::TexturedBlend: b = 1; break;
    case Plan::TexturedModulateBlend: m = b = 1; break;
    default: return false;
  }
  // What RowsOf, ConsecutiveRowsPath and CountRows read but the rows, columns and texels.
  const TextureLevel& t = Level(p);
  known->rows32 = p.texelRows16 ? nullptr : p.shadeRows[m][b];
  known->rows16 = p.texelRows16 ? p.shadeRow16[m][b] : nullptr;
  known->texels = t.texels;
  known->pitchBytes = size_t(t.pitchBytes);
  known->shade = RowShade{prim.modulate, p.texelOr, p.blend.destAlphaFill, p.blend.forceAlpha};
  known->shade.alphaLo = p.alphaLo;
  known->shade.alphaHi = p.alphaHi;
  known->shade.shortcuts = p.shortcuts;
  known->shade.taken = p.taken;
  PrepareShadeRows(known->rows32, known->rows16, known->shade, &known->prepared);
  known->wholeLastBlock = p.Uses(Shortcut::WholeLastBlock);
  // On a power-of-two height with v stepping by one texel a row exactly, every row's sum is
  // exact, so the bound holds wherever it is tried.
  known->bound = p.Uses(Shortcut::ConsecutiveBound);
  known->pointSample = prim.pointSample[0];
  known->plan = prim.plan;
  return true;
}

void ConsecutiveTexelRowsKnown(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0, int x1,
                               int column, int row) {
  KnownRows known;
  if (KnownRowsOf(p, prim, &known)) ShadeKnownRows(p, known, top, bottom, x0, x1, column, row);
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
