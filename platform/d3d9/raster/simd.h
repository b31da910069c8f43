// The processor's vector units, in one place: feature detection, the 8-bit channel arithmetic
// and texel widening in SSE2 and AVX2 lanes, and masked row copies. Every routine here gives the
// same bits as its scalar form (color_math.h's Div255, WidenA4R4G4B4 below); d3d9 uses the row
// copies for Present.
#pragma once

#include <atomic>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TW_RASTER_X86 1
#endif

namespace tw::d3d::raster {

// The instruction-set levels the vector routines are written for, lowest first. Every level gives
// the same bits; a lower one runs the plain code or narrower lanes in place of the wider ones.
enum class Isa : uint8_t { Scalar, Sse2, Avx2 };
inline constexpr int kIsaCount = 3;
const char* IsaName(Isa isa);  // "scalar", "SSE2", "AVX2"

// The highest level this processor runs (decided once per process).
Isa MachineIsa();
// The level the routines run at: the machine's, or lower when limited (process-wide; routines
// already chosen for a compiled state keep theirs until the next).
Isa IsaLevel();
// Limits the level to `isa` (at most the machine's); MachineIsa() lifts the limit.
void LimitIsa(Isa isa);

namespace detail {
extern std::atomic<uint8_t> isaLevel;
}  // namespace detail

// Whether the routines may use AVX2, and SSE2.
inline bool HasAvx2() { return detail::isaLevel.load(std::memory_order_relaxed) >= uint8_t(Isa::Avx2); }
inline bool HasSse2() { return detail::isaLevel.load(std::memory_order_relaxed) >= uint8_t(Isa::Sse2); }

// An A4R4G4B4 texel in 8-bit channels: each 4-bit channel c becomes c * 17 (c << 4 | c).
constexpr uint32_t WidenA4R4G4B4(uint32_t t) {
  uint32_t x = (t & 0xF) | (t & 0xF0) << 4 | (t & 0xF00) << 8 | (t & 0xF000) << 12;
  return x * 17;  // every byte is below 16: no carries between them
}

#if defined(__SSE2__)
// round(x / 255) per 16-bit lane of products x <= 255 * 255. With t = x + 128 that is
// (t + (t >> 8)) >> 8, which for every such t equals (t * 257) >> 16: one high multiply in place
// of two shifts and an add.
inline __m128i Div255x8(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}
#endif

#if defined(TW_RASTER_X86)
// round(x / 255) per 16-bit lane of products x <= 255 * 255, as Div255x8.
__attribute__((target("avx2"), always_inline)) inline __m256i Div255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Eight A4R4G4B4 texels (16 bits each) as eight 0xAARRGGBB words, WidenA4R4G4B4 of each.
__attribute__((target("avx2"), always_inline)) inline __m256i WidenA4R4G4B4x8(__m128i t) {
  // Per texel the bytes (g << 4 | b, a << 4 | r): the low nibbles give b, r, the high ones g, a;
  // interleaved they are the bytes b, g, r, a of the 32-bit texel, each then times 17.
  const __m128i nibbles = _mm_set1_epi16(0x0F0F);
  const __m128i lo = _mm_and_si128(t, nibbles), hi = _mm_and_si128(_mm_srli_epi16(t, 4), nibbles);
  const __m256i x = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi8(lo, hi)), _mm_unpackhi_epi8(lo, hi), 1);
  return _mm256_or_si256(x, _mm256_slli_epi16(x, 4));
}

// out[i] = in[i] & mask for i in [0, n), eight words a store (no masked stores: they are slow on
// some processors).
__attribute__((target("avx2"))) inline void CopyRowMaskedAvx2(uint32_t* out, const uint32_t* in, int n, uint32_t mask) {
  int i = 0;
  const __m256i m = _mm256_set1_epi32(int(mask));
  for (; i + 8 <= n; i += 8) {
    __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_and_si256(p, m));
  }
  for (; i < n; ++i) out[i] = in[i] & mask;
}
#endif

#if defined(TW_RASTER_X86)
__attribute__((target("avx2"))) inline void FillWordsAvx2(uint32_t* out, int n, uint32_t value) {
  int i = 0;
  const __m256i v = _mm256_set1_epi32(int(value));
  for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
  for (; i < n; ++i) out[i] = value;
}
#endif

// out[i] = value for i in [0, n).
inline void FillWords(uint32_t* out, int n, uint32_t value) {
  int i = 0;
#if defined(TW_RASTER_X86)
  if (HasAvx2()) return FillWordsAvx2(out, n, value);
#endif
#if defined(__SSE2__)
  if (HasSse2()) {
    const __m128i v = _mm_set1_epi32(int(value));
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
#endif
  for (; i < n; ++i) out[i] = value;
}

// out[i] = in[i] & mask for i in [0, n), in SSE2 lanes when the level allows; the rows do not
// overlap.
inline void CopyRowMaskedPortable(uint32_t* out, const uint32_t* in, int n, uint32_t mask) {
  int i = 0;
#if defined(__SSE2__)
  if (HasSse2()) {
    const __m128i m = _mm_set1_epi32(int(mask));
    for (; i + 4 <= n; i += 4) {
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(p, m));
    }
  }
#endif
  for (; i < n; ++i) out[i] = in[i] & mask;
}

using CopyRowMaskedFn = void (*)(uint32_t* out, const uint32_t* in, int n, uint32_t mask);
// The widest CopyRowMasked this processor runs, for loops that copy many short rows.
inline CopyRowMaskedFn ChooseCopyRowMasked() {
#if defined(TW_RASTER_X86)
  if (HasAvx2()) return &CopyRowMaskedAvx2;
#endif
  return &CopyRowMaskedPortable;
}

inline void CopyRowMasked(uint32_t* out, const uint32_t* in, int n, uint32_t mask) {
#if defined(TW_RASTER_X86)
  if (HasAvx2()) return CopyRowMaskedAvx2(out, in, n, mask);
#endif
  CopyRowMaskedPortable(out, in, n, mask);
}

}  // namespace tw::d3d::raster
