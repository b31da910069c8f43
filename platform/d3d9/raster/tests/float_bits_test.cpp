// The exponents read from a double's bits are those frexp and ldexp give: the exactness checks of
// the planes and rows decide the same with either.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "d3d9/raster/float_bits.h"

namespace tw::d3d::raster {
namespace {

int LowestSetBitByFrexp(double v) {
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(v), &exponent);
  return exponent - 53 + std::countr_zero(uint64_t(std::ldexp(mantissa, 53)));
}

TEST(FloatBits, LowestSetBitIsTheFrexpForm) {
  for (double v : {0.0, -0.0, 1.0, -1.0, 0.75, 1.0 / 640, 0x1p-1074, -0x1p-1060, 0x1.8p-1030, 0x1p-1022,
                   0x1.fffffffffffffp1023, 4294967296.0, 3.0 * 0x1p40})
    EXPECT_EQ(LowestSetBit(v), LowestSetBitByFrexp(v)) << v;
  std::mt19937_64 rng(64);
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = rng();
    if (i % 4 == 0) bits &= 0x800FFFFFFFFFFFFFull;                   // subnormal
    if (i % 3 == 0) bits &= ~((uint64_t(1) << (rng() % 52)) - 1);  // low bits clear
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(LowestSetBit(v), LowestSetBitByFrexp(v)) << std::hexfloat << v;
  }
}

TEST(FloatBits, PowerOfTwoIsLdexpOfOne) {
  for (int e = -1100; e <= 1100; ++e) {
    const double want = std::ldexp(1.0, e), got = PowerOfTwo(e);
    EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << e;
  }
}

}  // namespace
}  // namespace tw::d3d::raster
