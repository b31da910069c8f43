// Exponents of doubles read from their bits, with no call into the maths library: what frexp and
// ldexp by 53 give, bit for bit, for the checks that ask whether sums of planes are exact.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "d3d9/raster/simd.h"

namespace tw::d3d::raster {

// The exponent of the lowest set bit of a finite v other than 0: v is a whole multiple of 2^e
// and not of 2^(e + 1). A normal v is (2^52 + fraction) * 2^(field - 1075); a subnormal one
// fraction * 2^-1074. For 0, 11, as the frexp form gives it (exponent 0, 53 bits of a mantissa
// of 0, 64 trailing zeros).
inline int LowestSetBit(double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const int field = int(bits >> 52) & 0x7FF;
  const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  if (field == 0) return fraction == 0 ? 11 : -1074 + std::countr_zero(fraction);
  return field - 1075 + std::countr_zero(fraction | uint64_t(1) << 52);
}

// 2^e exactly, as ldexp(1.0, e) gives it: infinity above 2^1023, the bits built for the normal
// range, and ldexp itself below it.
inline double PowerOfTwo(int e) {
  if (e > 1023) return HUGE_VAL;
  if (e < -1022) return std::ldexp(1.0, e);
  return std::bit_cast<double>(uint64_t(e + 1023) << 52);
}

// n / d bit for bit without dividing, when it is known to be `guess`, zero or a normal power of
// two, up to its sign: then guess * d is exact wherever it is normal (a power of two scales d's
// bits), so a product that is normal, finite and n's value shows that n / d is guess exactly, with
// the sign of n times d's; for a guess of zero, an n of zero shows n / d is a zero of that sign.
// d finite and not 0. False (out untouched) where that does not show it: then only dividing tells.
inline bool QuotientByPowerOfTwo(double n, double d, double guess, double* out) {
  constexpr uint64_t kSign = uint64_t(1) << 63, kFraction = (uint64_t(1) << 52) - 1;
  constexpr uint64_t kInfinity = uint64_t(0x7FF) << 52, kSmallestNormal = uint64_t(1) << 52;
  const uint64_t magnitude = std::bit_cast<uint64_t>(guess) & ~kSign;
  if ((magnitude & kFraction) != 0 || magnitude == kInfinity) return false;
  const double product = guess * d;
  const uint64_t p = std::bit_cast<uint64_t>(product) & ~kSign;
  if (!(n == product) || (magnitude != 0 && !(p >= kSmallestNormal && p < kInfinity))) return false;
  *out = std::bit_cast<double>(magnitude | ((std::bit_cast<uint64_t>(n) ^ std::bit_cast<uint64_t>(d)) & kSign));
  return true;
}

#if defined(TW_RASTER_X86)
// QuotientByPowerOfTwo in four lanes: true, the quotients in *out, when every lane shows its own.
__attribute__((target("avx2"), always_inline)) inline bool QuotientsByPowerOfTwo(__m256d n, __m256d d, __m256d guess,
                                                                                 __m256d* out) {
  const __m256i sign = _mm256_set1_epi64x(int64_t(uint64_t(1) << 63));
  const __m256i fraction = _mm256_set1_epi64x(int64_t((uint64_t(1) << 52) - 1));
  const __m256i infinity = _mm256_set1_epi64x(int64_t(uint64_t(0x7FF) << 52));
  const __m256i belowNormal = _mm256_set1_epi64x(int64_t((uint64_t(1) << 52) - 1));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i magnitude = _mm256_andnot_si256(sign, _mm256_castpd_si256(guess));
  const __m256d product = _mm256_mul_pd(guess, d);
  const __m256i p = _mm256_andnot_si256(sign, _mm256_castpd_si256(product));
  // A lane fails when its guess has fraction bits or is infinite, when the product is not n, or
  // (a guess other than zero) when the product is below the normal range or infinite.
  __m256i bad = _mm256_or_si256(_mm256_xor_si256(_mm256_cmpeq_epi64(_mm256_and_si256(magnitude, fraction), zero),
                                                 _mm256_set1_epi64x(-1)),
                                _mm256_cmpeq_epi64(magnitude, infinity));
  bad = _mm256_or_si256(bad, _mm256_xor_si256(_mm256_castpd_si256(_mm256_cmp_pd(n, product, _CMP_EQ_OQ)),
                                              _mm256_set1_epi64x(-1)));
  const __m256i normal = _mm256_and_si256(_mm256_cmpgt_epi64(p, belowNormal), _mm256_cmpgt_epi64(infinity, p));
  const __m256i outside = _mm256_xor_si256(normal, _mm256_set1_epi64x(-1));
  bad = _mm256_or_si256(bad, _mm256_andnot_si256(_mm256_cmpeq_epi64(magnitude, zero), outside));
  if (!_mm256_testz_si256(bad, bad)) return false;
  const __m256i signs = _mm256_and_si256(_mm256_xor_si256(_mm256_castpd_si256(n), _mm256_castpd_si256(d)), sign);
  *out = _mm256_castsi256_pd(_mm256_or_si256(magnitude, signs));
  return true;
}
#endif

}  // namespace tw::d3d::raster
