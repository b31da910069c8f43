// The fast paths' wide arithmetic against the one-pixel routines of color_math.h, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/shade_rows.h"
#include "d3d9/raster/shortcuts.h"
#include "d3d9/raster/simd.h"

namespace tw::test {

using namespace d3d::raster;
namespace {

// The same texels as rows 1, 3 and 5 of seven, from texel rows two apart (`filler` between them),
// each row over a destination of its own (dest with bits changed by the row); `want` is the rows
// as `expect(under, passed)` says they come out, the rows between untouched.
template <class Texel>
struct ThreeRows {
  std::vector<Texel> texelRows;
  std::vector<uint32_t> rows, want;
  template <class Expect>
  ThreeRows(const std::vector<Texel>& texels, const std::vector<uint32_t>& dest, Texel filler, Expect expect) {
    const size_t n = texels.size();
    texelRows.assign(n * 6, filler);
    rows.assign(n * 7 + 8, 0x12345678);
    want = rows;
    for (size_t y : {1, 3, 5}) {
      std::vector<uint32_t> under = dest;
      for (uint32_t& d : under) d ^= uint32_t(y) * 0x01030507u;
      int passed = 0;
      const std::vector<uint32_t> wantRow = expect(under, passed);
      std::copy(texels.begin(), texels.end(), texelRows.begin() + (y - 1) * n);
      std::copy(under.begin(), under.end(), rows.begin() + y * n);
      std::copy(wantRow.begin(), wantRow.end(), want.begin() + y * n);
    }
  }
};

TEST(ShadeRows, WideVariantsMatchThePixelRoutines) {
  std::mt19937 engine(77);
  auto rng = [&] { return uint32_t(engine()); };
  for (int n : {1, 3, 4, 7, 8, 9, 24, 31, 64}) {
    std::vector<uint32_t> texels(n), dest(n);
    for (uint32_t& t : texels) t = rng();
    for (uint32_t& d : dest) d = rng();
    // Alpha 0 and 255 and the channel extremes among the texels, and a run of eight of alpha 0.
    texels[0] = 0x00FFFFFF;
    if (n > 1) texels[1] = 0xFF000000;
    for (int k = 16; k < 24 && k < n; ++k) texels[size_t(k)] &= 0x00FFFFFF;
    // Eight variants of each kind: 0 ORs bits in everywhere and modulates by any multiplier; 1 ORs
    // in nothing and modulates by an opaque one, which keeps the texels' alpha (a plain copy for
    // variant 8); 2 ORs in nothing, any multiplier; 3, 4 and 5 OR bits into the destination, the
    // texels or the stored pixels only, opaque multiplier.
    for (int variant = 0; variant < 48; ++variant) {
      bool modulate = variant & 4, blend = variant & 2, test = variant & 1;
      const int kind = variant >> 3;
      const uint32_t opaque = kind == 0 || kind == 2 ? 0 : 0xFF000000, texelOr = rng() & 0xFF000000;
      const uint32_t destOr = rng() & 0xFF000000, storeOr = rng() & 0xFF000000;
      RowShade r{modulate ? rng() | opaque : 0xFFFFFFFF, kind == 0 || kind == 4 ? texelOr : 0,
                 kind == 0 || kind == 3 ? destOr : 0, kind == 0 || kind == 5 ? storeOr : 0};
      // A test that alpha 0 passes; one that it fails but the alpha texelOr sets passes.
      if (test && kind != 0) r.alphaLo = 0, r.alphaHi = 100 + int(rng() % 156);
      else if (test) r.alphaLo = 1 + int(rng() % 64), r.alphaHi = 255, r.texelOr |= 0x80000000;
      // The pixels the row gives over `under`, and how many pass.
      auto expect = [&](const std::vector<uint32_t>& under, int& passed) {
        std::vector<uint32_t> want = under;
        passed = 0;
        for (int k = 0; k < n; ++k) {
          uint32_t c = texels[k] | r.texelOr;
          if (modulate) c = Modulate(c, r.modulate);
          if (test && (int(c >> 24) < r.alphaLo || int(c >> 24) > r.alphaHi)) continue;
          if (blend) c = BlendSrcAlpha(c, under[k] | r.destOr);
          want[k] = c | r.storeOr;
          ++passed;
        }
        return want;
      };
      int passed = 0;
      const std::vector<uint32_t> want = expect(dest, passed);
      // Each row's last block masked, or read and written back whole: the pixels past the row
      // (eight more in every buffer) as they were either way.
      for (bool whole : {false, true}) {
        r.wholeLastBlock = whole;
        for (ShadeRowFn fn : {ChooseShadeRow(modulate, blend, test), PortableShadeRow(modulate, blend, test)}) {
          std::vector<uint32_t> out = dest, wantOut = want;
          out.resize(size_t(n) + 8, 0x12345678), wantOut.resize(size_t(n) + 8, 0x12345678);
          EXPECT_EQ(fn(texels.data(), out.data(), n, r), passed);
          ASSERT_EQ(out, wantOut) << n << " variant " << variant << " whole " << whole;
        }
        // The same texels as rows 1, 3 and 5 of seven over a destination of their own, from
        // texel rows two apart: the rows between untouched (a pair of rows, then one alone).
        for (ShadeRows32Fn fn : {ChooseShadeRows(modulate, blend, test), PortableShadeRows(modulate, blend, test)}) {
          ThreeRows three(texels, dest, 0xFFFFFFFFu, expect);
          EXPECT_EQ(fn(three.texelRows.data(), size_t(2 * n), three.rows.data() + n, size_t(2 * n), n, 3, r), 3 * passed);
          ASSERT_EQ(three.rows, three.want) << n << " variant " << variant << " in rows, whole " << whole;
          // The same through the routine prepared for r, prepared with the other wholeLastBlock.
          PreparedShade prepared;
          RowShade other = r;
          other.wholeLastBlock = !whole;
          PrepareShadeRows(fn, nullptr, other, &prepared);
          ThreeRows again(texels, dest, 0xFFFFFFFFu, expect);
          EXPECT_EQ(ShadePrepared(prepared, again.texelRows.data(), size_t(2 * n), again.rows.data() + n, size_t(2 * n),
                                  n, 3, whole),
                    3 * passed);
          ASSERT_EQ(again.rows, again.want) << n << " variant " << variant << " prepared, whole " << whole;
        }
      }
    }
  }
}

TEST(ShadeRows, A4R4G4B4VariantsWidenEachChannelFirst) {
  std::mt19937 engine(78);
  auto rng = [&] { return uint32_t(engine()); };
  for (int n : {1, 4, 5, 8, 12, 13, 16, 19, 23}) {
    std::vector<uint16_t> texels(n);
    std::vector<uint32_t> dest(n);
    for (uint16_t& t : texels) t = uint16_t(rng());
    for (uint32_t& d : dest) d = rng();
    texels[0] = 0x0FFF;  // alpha 0, and opaque black
    if (n > 1) texels[1] = 0xF000;
    for (int k = 8; k < 16 && k < n; ++k) texels[size_t(k)] &= 0x0FFF;  // a run of eight of alpha 0
    // The kinds of eight variants above but 4 (nothing ORed into the texels).
    for (int variant = 0; variant < 48; ++variant) {
      bool modulate = variant & 4, blend = variant & 2, test = variant & 1;
      const int kind = variant >> 3;
      if (kind == 4) continue;
      const uint32_t opaque = kind == 0 || kind == 2 ? 0 : 0xFF000000;
      const uint32_t destOr = rng() & 0xFF000000, storeOr = rng() & 0xFF000000;
      RowShade r{modulate ? rng() | opaque : 0xFFFFFFFF, 0, kind == 0 || kind == 3 ? destOr : 0,
                 kind == 0 || kind == 5 ? storeOr : 0};
      if (test) r.alphaLo = kind != 0 ? 0 : 8 + int(rng() % 100), r.alphaHi = 255 - int(rng() % 2) * 50;
      auto expect = [&](const std::vector<uint32_t>& under, int& passed) {  // as above
        std::vector<uint32_t> want = under;
        passed = 0;
        for (int k = 0; k < n; ++k) {
          const uint32_t t = texels[k];
          uint32_t c = Pack((t >> 12) * 17, ((t >> 8) & 15) * 17, ((t >> 4) & 15) * 17, (t & 15) * 17);
          if (modulate) c = Modulate(c, r.modulate);
          if (test && (int(c >> 24) < r.alphaLo || int(c >> 24) > r.alphaHi)) continue;
          if (blend) c = BlendSrcAlpha(c, under[k] | r.destOr);
          want[k] = c | r.storeOr;
          ++passed;
        }
        return want;
      };
      int passed = 0;
      const std::vector<uint32_t> want = expect(dest, passed);
      for (bool whole : {false, true}) {  // as above
        r.wholeLastBlock = whole;
        for (ShadeRow16Fn fn : {ChooseShadeRowA4R4G4B4(modulate, blend, test), PortableShadeRowA4R4G4B4(modulate, blend, test)}) {
          std::vector<uint32_t> out = dest, wantOut = want;
          out.resize(size_t(n) + 8, 0x12345678), wantOut.resize(size_t(n) + 8, 0x12345678);
          EXPECT_EQ(fn(texels.data(), 0, out.data(), 0, n, 1, r), passed);
          ASSERT_EQ(out, wantOut) << n << " variant " << variant << " whole " << whole;
          // Rows 1, 3 and 5 of seven, as above.
          ThreeRows three(texels, dest, uint16_t(0xFFFF), expect);
          EXPECT_EQ(fn(three.texelRows.data(), size_t(2 * n), three.rows.data() + n, size_t(2 * n), n, 3, r), 3 * passed);
          ASSERT_EQ(three.rows, three.want) << n << " variant " << variant << " in rows, whole " << whole;
          PreparedShade prepared;  // as above
          RowShade other = r;
          other.wholeLastBlock = !whole;
          PrepareShadeRows(nullptr, fn, other, &prepared);
          ThreeRows again(texels, dest, uint16_t(0xFFFF), expect);
          EXPECT_EQ(ShadePrepared(prepared, again.texelRows.data(), size_t(2 * n), again.rows.data() + n, size_t(2 * n),
                                  n, 3, whole),
                    3 * passed);
          ASSERT_EQ(again.rows, again.want) << n << " variant " << variant << " prepared, whole " << whole;
        }
      }
    }
  }
}

#if defined(TW_RASTER_X86)
// Sixteen lanes through Div255x16, and the first eight through Div255x8.
__attribute__((target("avx2"))) void DivideLanes(const uint16_t* lanes, uint16_t* wide, uint16_t* narrow) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(wide),
                      Div255x16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(narrow), Div255x8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes))));
}

TEST(ShadeRows, WideDivisionBy255MatchesTheScalarOne) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2";
  for (uint32_t x = 0; x <= 255 * 255; x += 16) {
    uint16_t lanes[16], wide[16], narrow[8];
    for (uint32_t k = 0; k < 16; ++k) lanes[k] = uint16_t(std::min(x + k, 255u * 255u));
    DivideLanes(lanes, wide, narrow);
    for (int k = 0; k < 16; ++k) {
      ASSERT_EQ(wide[k], Div255(lanes[k])) << lanes[k];
      if (k < 8) {
        ASSERT_EQ(narrow[k], Div255(lanes[k])) << lanes[k];
      }
    }
  }
}
#endif

// Every alpha, source and destination channel value through the widest blending rows (no test,
// no modulation), against BlendSrcAlpha: the wide arithmetic's offsets and sums at every extreme.
TEST(ShadeRows, WideBlendMatchesTheScalarOneForEveryChannelValue) {
  const ShadeRows32Fn rows = ChooseShadeRows(false, true, false);
  std::vector<uint32_t> texels(256), out(256 * 256), want(256 * 256);
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t s = 0; s < 256; ++s) texels[s] = a << 24 | s << 16 | (255 - s) << 8 | (s ^ 0x5A);
    for (uint32_t d = 0; d < 256; ++d)
      for (uint32_t s = 0; s < 256; ++s) {
        const uint32_t under = d << 24 | (d ^ 0xA5) << 16 | d << 8 | (255 - d);
        out[d * 256 + s] = under;
        want[d * 256 + s] = BlendSrcAlpha(texels[s], under);
      }
    EXPECT_EQ(rows(texels.data(), 0, out.data(), 256, 256, 256, RowShade{}), 256 * 256);
    ASSERT_EQ(out, want) << "alpha " << a;
  }
}

// NonZeroAlpha on its condition (blended rows, alpha test 1..255, any multiplier) and just off it
// (a bound of 0 or 2, an upper bound of 254, bits ORed in): the wide rows give
// the portable ones' pixels and counts, and take it only on the condition. Texels of alpha 0, 1
// and 2 among others, in runs of eight of alpha 0 too, rows of every width to two blocks and a
// tail, each row's last block masked or read whole.
TEST(ShadeRows, NonZeroAlphaOnlyOnItsCondition) {
  std::mt19937 engine(79);
  auto rng = [&] { return uint32_t(engine()); };
  const uint32_t alphas[] = {0, 1, 2, 255, 0, 0x80};
  // Translucent multipliers too, whose modulated alpha is the test's (alpha 48: texels of alpha 1
  // and 2 fail; alpha 0: every one). Over a target without alpha too (destination alpha read as
  // 255, stored alpha 255), and just off that: the stored alpha not forced, or forced to less,
  // colour bits ORed in.
  struct Case {
    int lo, hi;
    uint32_t modulate, texelOr;
    bool taken;
    uint32_t destOr = 0, storeOr = 0;
  } cases[] = {{1, 255, 0xFFFF00FF, 0, true},
               {1, 255, 0xFFFFFFFF, 0, true},
               {0, 255, 0xFFFF00FF, 0, false},
               {2, 255, 0xFFFF00FF, 0, false},
               {1, 254, 0xFFFF00FF, 0, false},
               {1, 255, 0xFEFF00FF, 0, true},
               {1, 255, 0x30FFFFFF, 0, true},
               {1, 255, 0x00FFFFFF, 0, true},
               {2, 255, 0x30FFFFFF, 0, false},
               {1, 255, 0xFFFF00FF, 0x01000000, false},
               {1, 255, 0xFFFF00FF, 0, true, 0xFF000000, 0xFF000000},
               {1, 255, 0xFFFF00FF, 0, true, 0, 0xFF000000},
               {0, 255, 0xFFFF00FF, 0, false, 0xFF000000, 0xFF000000},
               {1, 255, 0x30FF00FF, 0, true, 0xFF000000, 0xFF000000},
               {1, 255, 0xFFFF00FF, 0, false, 0xFF000000, 0},
               {1, 255, 0xFFFF00FF, 0, false, 0xFF000000, 0x80000000},
               {1, 255, 0xFFFF00FF, 0, false, 0xFF000001, 0xFF000000},
               {1, 255, 0xFFFF00FF, 0, false, 0xFF000000, 0xFF000100}};
  for (bool modulate : {false, true})
    for (const Case& k : cases)
      for (int n = 1; n <= 21; ++n)
        for (bool whole : {false, true}) {
          if (!modulate && k.modulate >> 24 != 0xFF) continue;  // the multiplier unused
          const int rows = 5;
          std::vector<uint32_t> texels(size_t(n) * rows), dest(size_t(n + 8) * rows);
          for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = (i / 8) % 3 == 1 ? rng() & 0x00FFFFFF : (rng() & 0x00FFFFFF) | alphas[rng() % 6] << 24;
          for (uint32_t& d : dest) d = rng();
          RowShade r;
          r.modulate = modulate ? k.modulate : 0xFFFFFFFF;
          r.texelOr = k.texelOr, r.alphaLo = k.lo, r.alphaHi = k.hi, r.wholeLastBlock = whole;
          r.destOr = k.destOr, r.storeOr = k.storeOr;
          uint64_t taken[kShortcutCount] = {};
          r.taken = taken;
          std::vector<uint32_t> out = dest, want = dest;
          const int written = ChooseShadeRows(modulate, true, true)(texels.data(), size_t(n), out.data(), size_t(n + 8),
                                                                    n, rows, r);
          r.taken = nullptr;
          EXPECT_EQ(PortableShadeRows(modulate, true, true)(texels.data(), size_t(n), want.data(), size_t(n + 8), n,
                                                            rows, r),
                    written);
          const std::string name = std::to_string(n) + " wide, case " + std::to_string(&k - cases) +
                                   (modulate ? " modulated" : "") + (whole ? ", whole last block" : "");
          ASSERT_EQ(out, want) << name;
          const bool wide = IsaLevel() == Isa::Avx2;
          EXPECT_EQ(taken[int(Shortcut::NonZeroAlpha)], wide && k.taken ? uint64_t(n * rows) : 0u) << name;
          // The routine prepared for r once, then called twice (two cells of a run): each call
          // its pixels and counts, the shortcuts' counts included.
          uint64_t preparedTaken[kShortcutCount] = {};
          r.taken = preparedTaken;
          PreparedShade prepared;
          PrepareShadeRows(ChooseShadeRows(modulate, true, true), nullptr, r, &prepared);
          for (int call = 0; call < 2; ++call) {
            std::vector<uint32_t> again = dest;
            EXPECT_EQ(ShadePrepared(prepared, texels.data(), size_t(n), again.data(), size_t(n + 8), n, rows, whole),
                      written);
            ASSERT_EQ(again, want) << name << ", prepared, call " << call;
          }
          for (int s = 0; s < kShortcutCount; ++s)
            EXPECT_EQ(preparedTaken[s], 2 * taken[s]) << name << ", prepared, " << ShortcutName(Shortcut(s));
        }
}

TEST(ShadeRows, BlendSrcAlphaRoundsEveryProductToNearest) {
  for (uint32_t a = 0; a < 256; a += 3)
    for (uint32_t s = 0; s < 256; s += 5)
      for (uint32_t d = 0; d < 256; d += 7) {
        uint32_t want = (s * a + d * (255 - a) + 127) / 255;
        ASSERT_EQ(BlendSrcAlpha(a << 24 | s, d) & 0xFF, want) << a << " " << s << " " << d;
      }
}

}  // namespace
}  // namespace tw::test
