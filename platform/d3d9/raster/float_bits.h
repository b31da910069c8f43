// Exponents of doubles read from their bits, with no call into the maths library: what frexp and
// ldexp by 53 give, bit for bit, for the checks that ask whether sums of planes are exact.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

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

}  // namespace tw::d3d::raster
