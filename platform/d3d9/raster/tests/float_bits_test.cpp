// The exponents read from a double's bits are those frexp and ldexp give: the exactness checks of
// the planes and rows decide the same with either.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

double FromBits(uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
uint64_t Bits(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof v);
  return bits;
}

#if defined(TW_RASTER_X86)
__attribute__((target("avx2"))) bool LanesQuotients(const double* n, const double* d, const double* guess, double* out) {
  __m256d q;
  if (!QuotientsByPowerOfTwo(_mm256_loadu_pd(n), _mm256_loadu_pd(d), _mm256_loadu_pd(guess), &q)) return false;
  _mm256_storeu_pd(out, q);
  return true;
}
#endif

// QuotientByPowerOfTwo, and its lanes, never give other bits than the division: over quotients
// that are the guess exactly, a bit off it, zeros of either sign, and products near the ends of
// the normal range and past them. Each case that the guess can show must be shown.
TEST(FloatBits, QuotientByPowerOfTwoIsTheDivision) {
  std::mt19937_64 rng(25);
  int shown = 0, cases = 0;
  auto check = [&](double n, double d, double guess) {
    if (!(std::isfinite(d) && d != 0)) return;
    ++cases;
    const double want = n / d;
    double got = 12345;
    const bool known = QuotientByPowerOfTwo(n, d, guess, &got);
    if (known) {
      ++shown;
      ASSERT_EQ(Bits(got), Bits(want)) << std::hexfloat << n << " / " << d << " guess " << guess;
    }
#if defined(TW_RASTER_X86)
    if (HasAvx2()) {
      // The same in each lane, beside lanes that show their own.
      alignas(32) double ns[4] = {n, 0.0, -3.0, 1.0}, ds[4] = {d, d, d, d}, gs[4] = {guess, 0.0, 0.0, 0.0}, out[4];
      ds[2] = ds[3] = 1.0, gs[2] = -4.0, ns[2] = -4.0, gs[3] = 1.0;
      const bool lanes = LanesQuotients(ns, ds, gs, out);
      double unused = 0;
      ASSERT_EQ(lanes, known && QuotientByPowerOfTwo(0.0, d, 0.0, &unused)) << std::hexfloat << n << " / " << d;
      if (lanes) {
        ASSERT_EQ(Bits(out[0]), Bits(want));
        ASSERT_EQ(Bits(out[1]), Bits(0.0 / d));
        ASSERT_EQ(Bits(out[2]), Bits(-4.0));
        ASSERT_EQ(Bits(out[3]), Bits(1.0));
      }
    }
#endif
  };
  for (int i = 0; i < 200000; ++i) {
    // d: random bits (some subnormal); the guess a power of two of any exponent, or a zero.
    uint64_t dBits = rng();
    if (i % 5 == 0) dBits &= 0x800FFFFFFFFFFFFFull;
    const double d = FromBits(dBits);
    const int e = int(rng() % 2200) - 1100;
    double guess = std::ldexp(1.0, e) * ((rng() & 1) ? -1.0 : 1.0);
    if (i % 7 == 0) guess = (rng() & 1) ? 0.0 : -0.0;
    if (i % 11 == 0) guess = FromBits(Bits(guess) | 1);  // not a power of two
    if (i % 13 == 0) guess = std::numeric_limits<double>::infinity();
    double n = guess * d;
    switch (i % 4) {
      case 1: n = std::nextafter(n, HUGE_VAL); break;
      case 2: n = std::nextafter(n, -HUGE_VAL); break;
      case 3: if (guess == 0) n = (rng() & 1) ? 0.0 : -0.0; break;
    }
    check(n, d, guess);
  }
  // Texel-for-pixel steps: 1 / 256 from a cell's extent over its area.
  for (int w = 1; w <= 64; ++w)
    for (int h = 1; h <= 64; ++h) {
      const double det = double(w * h), n = (double(w) / 256) * double(h);
      check(n, det, 1.0 / 256);
      check(-0.0 * w, det, 0.0);
      check(n, -det, 1.0 / 256);
    }
  EXPECT_GT(shown, cases / 4);
}

}  // namespace
}  // namespace tw::d3d::raster
