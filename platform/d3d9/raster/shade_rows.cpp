// Texel rows to pixels; see shade_rows.h.
#include "d3d9/raster/shade_rows.h"

#include <cstring>
#include <new>

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/pixel_blocks.h"

#include "d3d9/raster/shortcuts.h"
#include "d3d9/raster/simd.h"

namespace tw::d3d::raster {
namespace {

template <bool Mod, bool Blend>
inline uint32_t ShadeOne(uint32_t texel, uint32_t dst, const RowShade& r) {
  texel |= r.texelOr;
  if constexpr (Mod) texel = Modulate(texel, r.modulate);
  if constexpr (Blend) texel = BlendSrcAlpha(texel, dst | r.destOr);
  return texel | r.storeOr;
}

// One pixel through the alpha test: stores and returns 1 when it passes.
template <bool Mod, bool Blend>
inline int ShadeTested(uint32_t texel, uint32_t* dst, const RowShade& r) {
  uint32_t c = texel | r.texelOr;
  if constexpr (Mod) c = Modulate(c, r.modulate);
  int a = int(c >> 24);
  if (a < r.alphaLo || a > r.alphaHi) return 0;
  if constexpr (Blend) c = BlendSrcAlpha(c, *dst | r.destOr);
  *dst = c | r.storeOr;
  return 1;
}

inline uint32_t TexelAt(const uint32_t* texels, int k) { return texels[k]; }
inline uint32_t TexelAt(const uint16_t* texels, int k) { return WidenA4R4G4B4(texels[k]); }
template <class B>
typename B::Block LoadTexels(const uint32_t* texels) {
  return B::Load(texels);
}
template <class B>
typename B::Block LoadTexels(const uint16_t* t) {
  return B::Gather(WidenA4R4G4B4(t[0]), WidenA4R4G4B4(t[1]), WidenA4R4G4B4(t[2]), WidenA4R4G4B4(t[3]));
}

// Counts `pixels` taken by shortcut s, when the caller counts.
__attribute__((always_inline)) inline void Count(const RowShade& r, Shortcut s, uint64_t pixels) {
  if (r.taken) r.taken[int(s)] += pixels;
}
__attribute__((always_inline)) inline bool May(const RowShade& r, Shortcut s) { return (r.shortcuts & Bit(s)) != 0; }

// Rows neither modulated, blended, tested nor ORed are copies (CopyRows).
template <class Texel, bool Mod, bool Blend, bool Test>
bool Copies(const RowShade& r) {
  return sizeof(Texel) == 4 && !Mod && !Blend && !Test && r.texelOr == 0 && r.storeOr == 0 && May(r, Shortcut::CopyRows);
}

// Four pixels at a time in B's blocks.
template <class B, class Texel, bool Mod, bool Blend, bool Test>
int ShadeRowBlocks(const Texel* texels, uint32_t* out, int n, const RowShade& r) {
  if constexpr (Test) {
    int written = 0;
    for (int k = 0; k < n; ++k) written += ShadeTested<Mod, Blend>(TexelAt(texels, k), out + k, r);
    return written;
  }
  if constexpr (sizeof(Texel) == 4) {
    if (Copies<Texel, Mod, Blend, Test>(r)) {
      std::memcpy(out, texels, size_t(n) * 4);
      Count(r, Shortcut::CopyRows, uint64_t(n));
      return n;
    }
  }
  const typename B::ModulateBy modulate(r.modulate);
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    typename B::Block b = B::Or(LoadTexels<B>(texels + k), r.texelOr);
    if constexpr (Mod) b = modulate(b);
    if constexpr (Blend) b = B::BlendSrcAlpha(b, B::Or(B::Load(out + k), r.destOr));
    B::Store(out + k, B::Or(b, r.storeOr));
  }
  for (; k < n; ++k) out[k] = ShadeOne<Mod, Blend>(TexelAt(texels, k), out[k], r);
  return n;
}

template <class B, class Texel, bool Mod, bool Blend, bool Test>
int ShadeRowsBlocks(const Texel* texels, size_t texelPitch, uint32_t* out, size_t outPitch, int n, int rows,
                    const RowShade& r) {
  int written = 0;
  for (int y = 0; y < rows; ++y, texels += texelPitch, out += outPitch)
    written += ShadeRowBlocks<B, Texel, Mod, Blend, Test>(texels, out, n, r);
  return written;
}

#if defined(TW_RASTER_X86)

// The fixed constants of the shading, in lanes.
struct Fixed {
  __m256i ones, alphaBits, k128, k257, bias, invertHigh, top, alphaOfLow, alphaOfHigh;
};
#define TW_BYTES(b) b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b
alignas(32) constexpr uint8_t kFixedBytes[sizeof(Fixed)] = {
    TW_BYTES(0xFF),  // ones
    0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0,
    0xFF,  // alphaBits
    128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0, 128, 0,
    128, 0, 128, 0,  // k128
    TW_BYTES(1),     // k257
    TW_BYTES(0x80),  // bias
    0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF,
    0, 0xFF, 0, 0xFF, 0, 0xFF,  // invertHigh
    0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80,
    0, 0x80, 0, 0x80, 0, 0x80,  // top
    // The alpha byte of pixels 0 and 1 of each 128-bit half (then of 2 and 3) in every byte of
    // their channels' 16-bit lanes.
    3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7, 3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7,  // alphaOfLow
    11, 11, 11, 11, 11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 15, 11, 11, 11, 11, 11, 11, 11, 11, 15, 15, 15, 15, 15,
    15, 15, 15,  // alphaOfHigh
};
#undef TW_BYTES

// The constants of one row's shading, in lanes.
struct Lanes {
  __m256i zero, alphaLo, alphaHi, texelOr, destOr, storeOr, m;
  // kFixedBytes, read where used: the compiler would otherwise make each again from an immediate
  // in every block.
  const Fixed* k;
  bool clearFails;  // a texel of alpha 0 fails the alpha test (texelOr sets no alpha bit; ClearRuns on)
  bool alphaKept;   // modulating leaves alpha as it is (the multiplier's alpha is 255)
  bool wholeLastBlock;  // RowShade::wholeLastBlock
  bool tailPairs;       // TailPairs on
  uint64_t* taken;      // RowShade::taken
  // The pixels ClearRuns and WholeLastBlock took in this call, added to taken once at its end
  // (CountTaken): an add to memory a block would chain every block to the one before.
  mutable uint64_t clearRuns = 0, wholeLastBlocks = 0;
};

// round(x / 255) per 16-bit lane, as Div255x16.
__attribute__((target("avx2"), always_inline)) inline __m256i Div255Lanes(__m256i x, const Lanes& c) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, c.k->k128), c.k->k257);
}

// Eight pixels of 8-bit channels modulated by c.m (in 16-bit lanes): Modulate's bits.
__attribute__((target("avx2"), always_inline)) inline __m256i ModulateBytes(__m256i s, const Lanes& c) {
  return _mm256_packus_epi16(Div255Lanes(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, c.zero), c.m), c),
                             Div255Lanes(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, c.zero), c.m), c));
}

// Eight pixels of 8-bit channels s blended over d, each by the alpha of its pixel in `by`
// (SrcAlpha, InvSrcAlpha): round((s * a + d * (255 - a)) / 255) per channel, BlendSrcAlpha's bits.
// Each 16-bit lane pairs a channel of s with d's, both less 128 (signed bytes), weighed by (a,
// 255 - a) in one multiply-add: the sum less 128 * 255 fits a signed 16-bit lane, and adding
// 128 * 255 + 128 (the rounding) to it is flipping its top bit, before Div255x16's multiply.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendBytes(__m256i s, __m256i d, __m256i by,
                                                                     const Lanes& c) {
  const __m256i sb = _mm256_xor_si256(s, c.k->bias), db = _mm256_xor_si256(d, c.k->bias);
  const __m256i wLo = _mm256_xor_si256(_mm256_shuffle_epi8(by, c.k->alphaOfLow), c.k->invertHigh);
  const __m256i wHi = _mm256_xor_si256(_mm256_shuffle_epi8(by, c.k->alphaOfHigh), c.k->invertHigh);
  const __m256i lo = _mm256_maddubs_epi16(wLo, _mm256_unpacklo_epi8(sb, db));
  const __m256i hi = _mm256_maddubs_epi16(wHi, _mm256_unpackhi_epi8(sb, db));
  return _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_xor_si256(lo, c.k->top), c.k->k257),
                             _mm256_mulhi_epu16(_mm256_xor_si256(hi, c.k->top), c.k->k257));
}

__attribute__((always_inline)) inline void CountTaken(const Lanes& c) {
  if (!c.taken) return;
  c.taken[int(Shortcut::ClearRuns)] += c.clearRuns;
  c.taken[int(Shortcut::WholeLastBlock)] += c.wholeLastBlocks;
}

// Eight words, or (Whole false) the `live` lanes of them, the others 0 without a memory access.
template <bool Whole>
__attribute__((target("avx2"), always_inline)) inline __m256i LoadLanes(const uint32_t* at, __m256i live) {
  if constexpr (Whole) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  else return _mm256_maskload_epi32(reinterpret_cast<const int*>(at), live);
}

// Eight texels as stored, or (Whole false) the first `count` of them, the others 0; Widen makes
// them 8-bit channels.
template <bool Whole>
__attribute__((target("avx2"), always_inline)) inline __m256i LoadRawTexels(const uint32_t* at, __m256i live, int) {
  return LoadLanes<Whole>(at, live);
}
__attribute__((target("avx2"), always_inline)) inline __m256i Widen(__m256i texels) { return texels; }
// Whether the alpha of every texel is 0.
__attribute__((target("avx2"), always_inline)) inline bool AllClear(__m256i texels, const Lanes& c) {
  return _mm256_testz_si256(texels, c.k->alphaBits);
}
template <bool Whole>
__attribute__((target("avx2"), always_inline)) inline __m128i LoadRawTexels(const uint16_t* at, __m256i, int count) {
  __m128i t;
  if constexpr (Whole) {
    t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  } else {
    // count is 1..7: the whole pairs by a masked load (no access past the row), the odd last
    // texel blended into its lane. No copy through memory: a store-forwarding stall and a call.
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    t = _mm_maskload_epi32(reinterpret_cast<const int*>(at), _mm_cmpgt_epi32(_mm_set1_epi32(count >> 1), lane));
    if (count & 1) {
      const __m128i last = _mm_cmpeq_epi16(_mm_set1_epi16(short(count - 1)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
      t = _mm_blendv_epi8(t, _mm_set1_epi16(short(at[count - 1])), last);
    }
  }
  return t;
}
__attribute__((target("avx2"), always_inline)) inline __m256i Widen(__m128i texels) { return WidenA4R4G4B4x8(texels); }
__attribute__((target("avx2"), always_inline)) inline bool AllClear(__m128i texels, const Lanes&) {
  return _mm_testz_si128(texels, _mm_set1_epi16(short(0xF000)));
}

// ShadeLoaded's variants: Plain below; and under an alpha test that passes every alpha but 0
// (GREATER 0, NonZeroAlpha), nothing ORed into the texels, whose failing pixels (modulated alpha
// 0) come out of the blend as they were. kOpaqueTarget: over a target without alpha (destOr only
// alpha bits, storeOr 0xFF000000: the blend's colour channels do not read the destination's
// alpha, the passing pixels' alpha is set). kTranslucent: the multiplier's alpha is below 255, so
// that the modulated alpha is the test's.
constexpr int kPlain = 1, kNonZeroAlpha = 2, kOpaqueTarget = 1, kTranslucent = 4;
constexpr bool NonZero(int plain) { return plain >= kNonZeroAlpha; }

// Eight pixels shaded from their texels as loaded (`raw`); `loadStored()` reads the pixels they
// go over, only when needed. Returns -1 when none is to be written (every texel fails the alpha
// test); else the pixels written among the `live` lanes (`count` of them; all eight when Whole),
// with what to store in `s` (the failing lanes as they were, in `stored`). Plain: nothing is ORed
// in and the multiplier's alpha is 255 (RowShade's common case, decided once per call).
template <bool Mod, bool Blend, bool Test, bool Whole, int Plain, class Raw, class LoadStored>
__attribute__((target("avx2"), always_inline)) inline int ShadeLoaded(Raw raw, LoadStored loadStored, const Lanes& c,
                                                                       __m256i live, int count, __m256i& s,
                                                                       __m256i& stored) {
  const __m256i zero = c.zero;
  if constexpr (NonZero(Plain)) {
    // The test passes every alpha but 0: the alpha bytes that are 0 (those of the lanes past
    // `count` too, loaded as 0) are the failing pixels, which the blend leaves as they were (a
    // weight of 0 and 255: round(255 * d / 255) is d), the lanes past `count` among them.
    static_assert(Test && Blend);
    constexpr bool translucent = (Plain & kTranslucent) != 0;
    s = Widen(raw);
    if constexpr (translucent) {
      static_assert(Mod);
      if (AllClear(raw, c)) {  // as below
        c.clearRuns += uint64_t(count);
        return -1;
      }
      s = ModulateBytes(s, c);
    }
    const __m256i clearBytes = _mm256_cmpeq_epi8(s, zero);
    const unsigned clear = unsigned(_mm256_movemask_epi8(clearBytes)) & 0x88888888u;
    if (clear == 0x88888888u) {  // as AllClear below; or (translucent) every pixel fails
      if constexpr (!translucent) c.clearRuns += uint64_t(count);
      return -1;
    }
    stored = loadStored();
    if constexpr (Mod && !translucent) s = ModulateBytes(s, c);  // the multiplier's alpha is 255
    s = BlendBytes(s, stored, s, c);
    if constexpr ((Plain & kOpaqueTarget) != 0) {  // the passing pixels' alpha 255
      s = _mm256_or_si256(s, _mm256_andnot_si256(clearBytes, c.k->alphaBits));
    }
    return __builtin_popcount(clear ^ 0x88888888u);  // the alpha bits of the others
  }
  // Texels of alpha 0 fail a test that needs more, modulated or not: a glyph cell's empty run
  // leaves the destination as it is.
  if constexpr (Test) {
    if (c.clearFails && AllClear(raw, c)) {
      c.clearRuns += uint64_t(count);
      return -1;
    }
  }
  s = Widen(raw);
  if constexpr (!Plain) s = _mm256_or_si256(s, c.texelOr);
  stored = loadStored();
  __m256i fail = zero;
  // The test reads the modulated alpha, which is the texel's own when the multiplier's alpha is
  // 255 (round(a * 255 / 255) is a): then the modulation waits for the blend's pass.
  bool modulated = false;
  if constexpr (Mod && Test) {
    if (!Plain && !c.alphaKept) {
      s = ModulateBytes(s, c);
      modulated = true;
    }
  }
  if constexpr (Test) {
    __m256i a = _mm256_srli_epi32(s, 24);
    fail = _mm256_or_si256(_mm256_cmpgt_epi32(c.alphaLo, a), _mm256_cmpgt_epi32(a, c.alphaHi));
    // Every pixel fails (a glyph cell's empty run): the destination stays as it is.
    if (_mm256_testc_si256(fail, Whole ? c.k->ones : live)) return -1;
  }
  if constexpr (Mod) {
    if (!modulated) s = ModulateBytes(s, c);
  }
  if constexpr (Blend) s = BlendBytes(s, Plain ? stored : _mm256_or_si256(stored, c.destOr), s, c);
  if constexpr (!Plain) s = _mm256_or_si256(s, c.storeOr);
  int written = count;
  if constexpr (Test) {
    s = _mm256_blendv_epi8(s, stored, fail);
    __m256i pass = Whole ? _mm256_xor_si256(fail, c.k->ones) : _mm256_andnot_si256(fail, live);
    written = __builtin_popcount(unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(pass))));
  }
  return written;
}

// Whether each row's last block is read and written whole (RowShade::wholeLastBlock): asked of
// the lanes in every block, or known for the call.
constexpr int kLastAsked = 0, kLastMasked = 1, kLastWhole = 2;
__attribute__((always_inline)) inline bool WholeLast(const Lanes& c, int last) {
  return last == kLastAsked ? c.wholeLastBlock : last == kLastWhole;
}

// Eight pixels, or (Whole false) the `live` lanes of them: the others are neither
// read nor written. Returns the pixels stored.

template <class Texel, bool Mod, bool Blend, bool Test, bool Whole, int Plain = 0, int Last = kLastAsked>
__attribute__((target("avx2"), always_inline)) inline int ShadeEight(const Texel* texels, uint32_t* out,
                                                                      const Lanes& c, __m256i live, int count) {
  // A last block read whole is written back whole, the lanes past the row as they were read.
  const bool whole = Whole || WholeLast(c, Last);
  auto loadStored = [&]() __attribute__((target("avx2"), always_inline)) {
    return whole ? (Test || Blend || !Whole ? LoadLanes<true>(out, live) : c.zero)
                 : (Test || Blend ? LoadLanes<false>(out, live) : c.zero);
  };
  __m256i s, stored;
  const int written =
      ShadeLoaded<Mod, Blend, Test, Whole, Plain>(LoadRawTexels<Whole>(texels, live, count), loadStored, c, live, count, s,
                                                  stored);
  if (written < 0) return 0;
  if constexpr (Whole) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), s);
  } else if (whole) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), NonZero(Plain) ? s : _mm256_blendv_epi8(stored, s, live));
    c.wholeLastBlocks += uint64_t(count);
  } else {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out), live, s);
  }
  return written;
}

// The last 1 to 4 texels of two rows, side by side: lanes 0 to 3 the first row's, 4 to 7 the
// second's, those past `count` 0.
__attribute__((target("avx2"), always_inline)) inline __m256i LoadTailPair(const uint32_t* a, const uint32_t* b,
                                                                          __m128i live, int) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_maskload_epi32(reinterpret_cast<const int*>(a), live)),
                                 _mm_maskload_epi32(reinterpret_cast<const int*>(b), live), 1);
}
__attribute__((target("avx2"), always_inline)) inline __m128i LoadTailPair(const uint16_t* a, const uint16_t* b,
                                                                          __m128i, int count) {
  return _mm_unpacklo_epi64(LoadRawTexels<false>(a, __m256i{}, count), LoadRawTexels<false>(b, __m256i{}, count));
}

// The last `count` (1 to 4) pixels of two rows, shaded as one block of eight; `live` is the lanes
// of the first `count` of each half. Returns the pixels stored.
template <class Texel, bool Mod, bool Blend, bool Test, int Plain, int Last>
__attribute__((target("avx2"), always_inline)) inline int ShadeTailPair(const Texel* texelsA, const Texel* texelsB,
                                                                         uint32_t* outA, uint32_t* outB,
                                                                         const Lanes& c, __m256i live, int count) {
  const __m128i half = _mm256_castsi256_si128(live);
  auto loadStored = [&]() __attribute__((target("avx2"), always_inline)) {
    if (WholeLast(c, Last)) {
      return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(outA))),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(outB)), 1);
    }
    if (!Test && !Blend) return c.zero;
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_maskload_epi32(reinterpret_cast<const int*>(outA), half)),
                                   _mm_maskload_epi32(reinterpret_cast<const int*>(outB), half), 1);
  };
  __m256i s, stored;
  const int written = ShadeLoaded<Mod, Blend, Test, false, Plain>(LoadTailPair(texelsA, texelsB, half, count),
                                                                  loadStored, c, live, 2 * count, s, stored);
  if (written < 0) return 0;
  if (WholeLast(c, Last)) {
    if constexpr (!NonZero(Plain)) s = _mm256_blendv_epi8(stored, s, live);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(outA), _mm256_castsi256_si128(s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(outB), _mm256_extracti128_si256(s, 1));
    c.wholeLastBlocks += uint64_t(2 * count);
  } else {
    _mm_maskstore_epi32(reinterpret_cast<int*>(outA), half, _mm256_castsi256_si128(s));
    _mm_maskstore_epi32(reinterpret_cast<int*>(outB), half, _mm256_extracti128_si256(s, 1));
  }
  return written;
}

// Whether a texel of alpha 0 fails the alpha test (Lanes::clearFails).
__attribute__((always_inline)) inline bool ClearFails(const RowShade& r) {
  return r.alphaLo > 0 && (r.texelOr >> 24) == 0 && May(r, Shortcut::ClearRuns);
}

// The lanes for ShadeLoaded's variant Plain: those it does not read are left 0.
template <int Plain = 0>
__attribute__((target("avx2"), always_inline)) inline Lanes MakeLanes(const RowShade& r) {
  Lanes c;
  c.zero = _mm256_setzero_si256();
  c.alphaLo = c.alphaHi = c.texelOr = c.destOr = c.storeOr = c.zero;
  if constexpr (!NonZero(Plain)) {
    c.alphaLo = _mm256_set1_epi32(r.alphaLo), c.alphaHi = _mm256_set1_epi32(r.alphaHi);
  }
  if constexpr (!Plain) {
    c.texelOr = _mm256_set1_epi32(int(r.texelOr)), c.destOr = _mm256_set1_epi32(int(r.destOr));
    c.storeOr = _mm256_set1_epi32(int(r.storeOr));
  }
  c.m = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(r.modulate)), c.zero);
  c.k = reinterpret_cast<const Fixed*>(kFixedBytes);
  __asm__("" : "+r"(c.k));
  c.clearFails = ClearFails(r);
  c.alphaKept = (r.modulate >> 24) == 0xFF;
  c.wholeLastBlock = r.wholeLastBlock;
  c.tailPairs = May(r, Shortcut::TailPairs);
  c.taken = r.taken;
  return c;
}

// The lanes of the last n % 8 pixels of a row of n.
__attribute__((target("avx2"))) inline __m256i TailLanes(int n) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n & 7), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// One row of n pixels; `tail` is TailLanes(n).
template <class Texel, bool Mod, bool Blend, bool Test, int Plain = 0, int Last = kLastAsked>
__attribute__((target("avx2"), always_inline)) inline int ShadeLine(const Texel* texels, uint32_t* out, int n,
                                                                     const Lanes& c, __m256i tail) {
  int written = 0, k = 0;
  for (; k + 8 <= n; k += 8)
    written += ShadeEight<Texel, Mod, Blend, Test, true, Plain, Last>(texels + k, out + k, c, c.zero, 8);
  if (k < n) {  // 1..7 left
    written += ShadeEight<Texel, Mod, Blend, Test, false, Plain, Last>(texels + k, out + k, c, tail, n - k);
  }
  return written;
}

template <class Texel, bool Mod, bool Blend, bool Test>
__attribute__((target("avx2"))) int ShadeRowAvx2(const Texel* texels, uint32_t* out, int n, const RowShade& r) {
  if constexpr (sizeof(Texel) == 4) {
    if (Copies<Texel, Mod, Blend, Test>(r)) {
      std::memcpy(out, texels, size_t(n) * 4);
      Count(r, Shortcut::CopyRows, uint64_t(n));
      return n;
    }
  }
  const Lanes c = MakeLanes(r);
  const int written = ShadeLine<Texel, Mod, Blend, Test>(texels, out, n, c, TailLanes(n));
  CountTaken(c);
  return written;
}

// Rows of texels with the lane constants and the tail's mask made once for all of them.
template <class Texel, bool Mod, bool Blend, bool Test, int Plain, int Last = kLastAsked>
__attribute__((target("avx2"), always_inline)) inline int ShadeRowsWith(const Texel* texels, size_t texelPitch,
                                                                         uint32_t* out, size_t outPitch, int n,
                                                                         int rows, const Lanes& c) {
  const __m256i tail = TailLanes(n);
  int written = 0, y = 0;
  const int left = n & 7;  // n % 8 (n >= 0)
  if (left != 0 && left <= 4 && rows >= 2 && c.tailPairs) {
    // A glyph cell's rows end in a few pixels: two rows' last ones shaded as one block.
    const __m256i pairLive = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3));
    const int blocks = n - left;
    for (; y + 2 <= rows; y += 2, texels += 2 * texelPitch, out += 2 * outPitch) {
      for (int k = 0; k < blocks; k += 8) {
        written += ShadeEight<Texel, Mod, Blend, Test, true, Plain, Last>(texels + k, out + k, c, c.zero, 8);
        written += ShadeEight<Texel, Mod, Blend, Test, true, Plain, Last>(texels + texelPitch + k, out + outPitch + k, c,
                                                                          c.zero, 8);
      }
      written += ShadeTailPair<Texel, Mod, Blend, Test, Plain, Last>(texels + blocks, texels + texelPitch + blocks,
                                                                     out + blocks, out + outPitch + blocks, c,
                                                                     pairLive, left);
    }
    if (c.taken) c.taken[int(Shortcut::TailPairs)] += uint64_t(y) * uint64_t(left);
  }
  if (n > 8 && n < 16) {
    // A block and a tail (a glyph cell's rows, mostly): no loop over the blocks, the tail's place
    // and width fixed.
    for (; y < rows; ++y, texels += texelPitch, out += outPitch) {
      written += ShadeEight<Texel, Mod, Blend, Test, true, Plain, Last>(texels, out, c, c.zero, 8);
      written += ShadeEight<Texel, Mod, Blend, Test, false, Plain, Last>(texels + 8, out + 8, c, tail, n - 8);
    }
    return written;
  }
  for (; y < rows; ++y, texels += texelPitch, out += outPitch)
    written += ShadeLine<Texel, Mod, Blend, Test, Plain, Last>(texels, out, n, c, tail);
  return written;
}

// The rows by ShadeLoaded's variant Plain, the lanes made for it.
template <class Texel, bool Mod, bool Blend, bool Test, int Plain, int Last>
__attribute__((target("avx2"), always_inline)) inline int ShadeRowsAs(const Texel* texels, size_t texelPitch,
                                                                       uint32_t* out, size_t outPitch, int n, int rows,
                                                                       const RowShade& r) {
  const Lanes c = MakeLanes<Plain>(r);
  const int written =
      ShadeRowsWith<Texel, Mod, Blend, Test, Plain, Last>(texels, texelPitch, out, outPitch, n, rows, c);
  CountTaken(c);
  return written;
}

// The rows in variant V, each row's last block as RowShade says.
template <class Texel, bool Mod, bool Blend, bool Test, int V>
__attribute__((target("avx2"), always_inline)) inline int SplitRows(const Texel* texels, size_t texelPitch,
                                                                     uint32_t* out, size_t outPitch, int n, int rows,
                                                                     const RowShade& r) {
  return r.wholeLastBlock
             ? ShadeRowsAs<Texel, Mod, Blend, Test, V, kLastWhole>(texels, texelPitch, out, outPitch, n, rows, r)
             : ShadeRowsAs<Texel, Mod, Blend, Test, V, kLastMasked>(texels, texelPitch, out, outPitch, n, rows, r);
}

// The variant ShadeRowsAvx2 shades r's rows in, from everything of r but wholeLastBlock: kCopy
// (CopyRows, which counts itself), a NonZeroAlpha variant (kNonZeroAlpha, with kOpaqueTarget and
// kTranslucent as they hold), kPlain (PlainShade) or 0, the general one. *counted is the shortcut
// whose pixels the variant counts, or -1. Made on each call (ShadeRowsAvx2) or once for many
// (PrepareAvx2): one decision for both.
constexpr int kCopy = -1;
template <class Texel, bool Mod, bool Blend, bool Test>
__attribute__((always_inline)) inline int VariantOf(const RowShade& r, int* counted) {
  *counted = -1;
  if constexpr (sizeof(Texel) == 4) {
    if (Copies<Texel, Mod, Blend, Test>(r)) return kCopy;
  }
  if constexpr (Test && Blend) {
    if (r.texelOr == 0 && r.alphaLo == 1 && r.alphaHi >= 255 && ClearFails(r) && May(r, Shortcut::NonZeroAlpha)) {
      const bool opaqueTarget = (r.destOr & 0x00FFFFFFu) == 0 && r.storeOr == 0xFF000000u;
      if ((r.destOr | r.storeOr) == 0 || opaqueTarget) {
        *counted = int(Shortcut::NonZeroAlpha);
        const bool translucent = Mod && (r.modulate >> 24) != 0xFF;
        return kNonZeroAlpha | (translucent ? kTranslucent : 0) | (opaqueTarget ? kOpaqueTarget : 0);
      }
    }
  }
  if ((r.modulate >> 24) == 0xFF && (r.texelOr | r.destOr | r.storeOr) == 0 && May(r, Shortcut::PlainShade)) {
    *counted = int(Shortcut::PlainShade);
    return kPlain;
  }
  return 0;
}

// f.template operator()<V>() for the variant v (VariantOf, not kCopy), each NonZeroAlpha variant
// made only where VariantOf may give it.
template <bool Mod, bool Blend, bool Test, class F>
__attribute__((target("avx2"), always_inline)) inline int WithVariant(int v, F&& f) {
  if constexpr (Test && Blend) {
    switch (v) {
      case kNonZeroAlpha: return f.template operator()<kNonZeroAlpha>();
      case kNonZeroAlpha | kOpaqueTarget: return f.template operator()<kNonZeroAlpha | kOpaqueTarget>();
      default: break;
    }
    if constexpr (Mod) {
      switch (v) {
        case kNonZeroAlpha | kTranslucent: return f.template operator()<kNonZeroAlpha | kTranslucent>();
        case kNonZeroAlpha | kTranslucent | kOpaqueTarget:
          return f.template operator()<kNonZeroAlpha | kTranslucent | kOpaqueTarget>();
        default: break;
      }
    }
  }
  return v == kPlain ? f.template operator()<kPlain>() : f.template operator()<0>();
}

template <class Texel, bool Mod, bool Blend, bool Test>
__attribute__((target("avx2"))) int ShadeRowsAvx2(const Texel* texels, size_t texelPitch, uint32_t* out,
                                                  size_t outPitch, int n, int rows, const RowShade& r) {
  int counted;
  const int variant = VariantOf<Texel, Mod, Blend, Test>(r, &counted);
  if constexpr (sizeof(Texel) == 4) {
    if (variant == kCopy) {
      for (int y = 0; y < rows; ++y, texels += texelPitch, out += outPitch) std::memcpy(out, texels, size_t(n) * 4);
      Count(r, Shortcut::CopyRows, uint64_t(n) * uint64_t(rows));
      return n * rows;
    }
  }
  if (counted >= 0) Count(r, Shortcut(counted), uint64_t(n) * uint64_t(rows));
  return WithVariant<Mod, Blend, Test>(variant, [&]<int V>() __attribute__((target("avx2"), always_inline)) {
    if constexpr (V == 0)
      return ShadeRowsAs<Texel, Mod, Blend, Test, 0, kLastAsked>(texels, texelPitch, out, outPitch, n, rows, r);
    else
      return SplitRows<Texel, Mod, Blend, Test, V>(texels, texelPitch, out, outPitch, n, rows, r);
  });
}

// ShadeRowsAvx2's rows in its variant Plain, Last, the lanes as PrepareAvx2 made them: the same
// ShadeRowsWith over the same lanes, but for wholeLastBlock, which only the variant kLastAsked
// reads, and the counters, which start at 0 in both.
static_assert(sizeof(Lanes) <= sizeof(PreparedShade::lanes) && alignof(Lanes) <= 32);
template <class Texel, bool Mod, bool Blend, bool Test, int Plain, int Last>
__attribute__((target("avx2"))) int ShadePreparedAvx2(const void* texels, size_t texelPitch, uint32_t* out,
                                                      size_t outPitch, int n, int rows, const PreparedShade& s,
                                                      bool wholeLastBlock) {
  // A copy of the lanes, field by field (those the variant does not read come to nothing): read
  // through the reference, every store to `out` might change them.
  const Lanes& kept = *reinterpret_cast<const Lanes*>(s.lanes);
  Lanes c;
  c.zero = _mm256_setzero_si256();
  c.alphaLo = kept.alphaLo, c.alphaHi = kept.alphaHi, c.m = kept.m;
  c.texelOr = kept.texelOr, c.destOr = kept.destOr, c.storeOr = kept.storeOr;
  c.k = kept.k;
  c.clearFails = kept.clearFails, c.alphaKept = kept.alphaKept, c.tailPairs = kept.tailPairs;
  c.taken = kept.taken;
  c.wholeLastBlock = wholeLastBlock;
  if (s.counted >= 0 && c.taken) c.taken[s.counted] += uint64_t(n) * uint64_t(rows);
  const int written = ShadeRowsWith<Texel, Mod, Blend, Test, Plain, Last>(static_cast<const Texel*>(texels),
                                                                          texelPitch, out, outPitch, n, rows, c);
  CountTaken(c);
  return written;
}

// ShadeRowsAvx2's CopyRows.
int CopyPrepared(const void* texels, size_t texelPitch, uint32_t* out, size_t outPitch, int n, int rows,
                 const PreparedShade& s, bool) {
  const uint32_t* from = static_cast<const uint32_t*>(texels);
  for (int y = 0; y < rows; ++y, from += texelPitch, out += outPitch) std::memcpy(out, from, size_t(n) * 4);
  Count(s.shade, Shortcut::CopyRows, uint64_t(n) * uint64_t(rows));
  return n * rows;
}

template <class Texel, bool Mod, bool Blend, bool Test, int Plain, int Last>
__attribute__((target("avx2"))) void PrepareAs(const RowShade& r, PreparedShade* s) {
  new (s->lanes) Lanes(MakeLanes<Plain>(r));
  s->whole = s->masked = &ShadePreparedAvx2<Texel, Mod, Blend, Test, Plain, Last>;
}
template <class Texel, bool Mod, bool Blend, bool Test, int Plain>
void PrepareSplit(const RowShade& r, PreparedShade* s) {
  PrepareAs<Texel, Mod, Blend, Test, Plain, kLastMasked>(r, s);
  s->whole = &ShadePreparedAvx2<Texel, Mod, Blend, Test, Plain, kLastWhole>;
}

// The choice ShadeRowsAvx2 makes on each call (VariantOf), made once, on everything of r but
// wholeLastBlock (which picks between `whole` and `masked` on each call).
template <class Texel, bool Mod, bool Blend, bool Test>
__attribute__((target("avx2"))) void PrepareAvx2(const RowShade& r, PreparedShade* s) {
  const int variant = VariantOf<Texel, Mod, Blend, Test>(r, &s->counted);
  if (variant == kCopy) {
    s->whole = s->masked = &CopyPrepared;
    return;
  }
  WithVariant<Mod, Blend, Test>(variant, [&]<int V>() __attribute__((target("avx2"), always_inline)) {
    if constexpr (V == 0) PrepareAs<Texel, Mod, Blend, Test, 0, kLastAsked>(r, s);
    else PrepareSplit<Texel, Mod, Blend, Test, V>(r, s);
    return 0;
  });
}

#endif

// Below the AVX2 level: the routine itself, on each call.
int RoutinePrepared(const void* texels, size_t texelPitch, uint32_t* out, size_t outPitch, int n, int rows,
                    const PreparedShade& s, bool wholeLastBlock) {
  RowShade r = s.shade;
  r.wholeLastBlock = wholeLastBlock;
  return s.rows16 ? s.rows16(static_cast<const uint16_t*>(texels), texelPitch, out, outPitch, n, rows, r)
                  : s.rows32(static_cast<const uint32_t*>(texels), texelPitch, out, outPitch, n, rows, r);
}

template <template <bool, bool, bool> class Table>
auto Pick(bool modulate, bool blend, bool alphaTest) {
  static constexpr decltype(Table<false, false, false>::fn) kTable[8] = {
      Table<false, false, false>::fn, Table<false, false, true>::fn, Table<false, true, false>::fn,
      Table<false, true, true>::fn,   Table<true, false, false>::fn, Table<true, false, true>::fn,
      Table<true, true, false>::fn,   Table<true, true, true>::fn};
  return kTable[(modulate ? 4 : 0) + (blend ? 2 : 0) + (alphaTest ? 1 : 0)];
}

template <class B>
struct Portable {
  template <bool Mod, bool Blend, bool Test>
  struct Row {
    static constexpr ShadeRowFn fn = &ShadeRowBlocks<B, uint32_t, Mod, Blend, Test>;
  };
  template <bool Mod, bool Blend, bool Test>
  struct Row16 {
    static constexpr ShadeRow16Fn fn = &ShadeRowsBlocks<B, uint16_t, Mod, Blend, Test>;
  };
  template <bool Mod, bool Blend, bool Test>
  struct Rows {
    static constexpr ShadeRows32Fn fn = &ShadeRowsBlocks<B, uint32_t, Mod, Blend, Test>;
  };
};
#if defined(TW_RASTER_X86)
template <bool Mod, bool Blend, bool Test>
struct Avx2Row {
  static constexpr ShadeRowFn fn = &ShadeRowAvx2<uint32_t, Mod, Blend, Test>;
};
template <bool Mod, bool Blend, bool Test>
struct Avx2Row16 {
  static constexpr ShadeRow16Fn fn = &ShadeRowsAvx2<uint16_t, Mod, Blend, Test>;
};
template <bool Mod, bool Blend, bool Test>
struct Avx2Rows {
  static constexpr ShadeRows32Fn fn = &ShadeRowsAvx2<uint32_t, Mod, Blend, Test>;
};
#endif

#if defined(TW_RASTER_X86)
template <bool Mod, bool Blend, bool Test>
struct Avx2Prepare {
  static constexpr void (*fn)(const RowShade&, PreparedShade*) = &PrepareAvx2<uint32_t, Mod, Blend, Test>;
};
template <bool Mod, bool Blend, bool Test>
struct Avx2Prepare16 {
  static constexpr void (*fn)(const RowShade&, PreparedShade*) = &PrepareAvx2<uint16_t, Mod, Blend, Test>;
};
#endif

}  // namespace

void PrepareShadeRows(ShadeRows32Fn rows32, ShadeRow16Fn rows16, const RowShade& r, PreparedShade* s) {
  s->rows32 = rows32, s->rows16 = rows16, s->shade = r;
  s->whole = s->masked = &RoutinePrepared;
  s->counted = -1;
#if defined(TW_RASTER_X86)
  // The AVX2 routine given: its own choice, made now. Any other is called as it is.
  for (int i = 0; i < 8; ++i) {
    const bool m = (i & 4) != 0, b = (i & 2) != 0, t = (i & 1) != 0;
    if (rows32 && rows32 == Pick<Avx2Rows>(m, b, t)) return Pick<Avx2Prepare>(m, b, t)(r, s);
    if (rows16 && rows16 == Pick<Avx2Row16>(m, b, t)) return Pick<Avx2Prepare16>(m, b, t)(r, s);
  }
#endif
}

ShadeRowFn ChooseShadeRow(bool modulate, bool blend, bool alphaTest) {
#if defined(TW_RASTER_X86)
  if (HasAvx2()) return Pick<Avx2Row>(modulate, blend, alphaTest);
#endif
  return PortableShadeRow(modulate, blend, alphaTest);
}

ShadeRow16Fn ChooseShadeRowA4R4G4B4(bool modulate, bool blend, bool alphaTest) {
#if defined(TW_RASTER_X86)
  if (HasAvx2()) return Pick<Avx2Row16>(modulate, blend, alphaTest);
#endif
  return PortableShadeRowA4R4G4B4(modulate, blend, alphaTest);
}

ShadeRows32Fn ChooseShadeRows(bool modulate, bool blend, bool alphaTest) {
#if defined(TW_RASTER_X86)
  if (HasAvx2()) return Pick<Avx2Rows>(modulate, blend, alphaTest);
#endif
  return PortableShadeRows(modulate, blend, alphaTest);
}

ShadeRows32Fn PortableShadeRows(bool modulate, bool blend, bool alphaTest) {
  return WithBlocks([&]<class B>() { return Pick<Portable<B>::template Rows>(modulate, blend, alphaTest); });
}

ShadeRowFn PortableShadeRow(bool modulate, bool blend, bool alphaTest) {
  return WithBlocks([&]<class B>() { return Pick<Portable<B>::template Row>(modulate, blend, alphaTest); });
}

ShadeRow16Fn PortableShadeRowA4R4G4B4(bool modulate, bool blend, bool alphaTest) {
  return WithBlocks([&]<class B>() { return Pick<Portable<B>::template Row16>(modulate, blend, alphaTest); });
}

}  // namespace tw::d3d::raster
