// Four pixels at a time for the fast plans: the same arithmetic as color_math.h's Modulate and
// BlendSrcAlpha (one round-to-nearest division by 255 per channel), bit for bit, in SSE2 16-bit
// lanes. Without SSE2 the blocks fall back to the scalar routines.
#pragma once

#include <cstdint>
#include <cstring>

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/simd.h"


namespace tw::d3d::raster {

#if defined(__SSE2__)

struct Block {
  __m128i v;
};

inline Block LoadBlock(const uint32_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
inline Block GatherBlock(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return {_mm_set_epi32(int(d), int(c), int(b), int(a))};
}
inline void StoreBlock(uint32_t* p, Block b) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), b.v); }
inline Block Or(Block b, uint32_t bits) { return {_mm_or_si128(b.v, _mm_set1_epi32(int(bits)))}; }
inline Block And(Block b, uint32_t bits) { return {_mm_and_si128(b.v, _mm_set1_epi32(int(bits)))}; }

namespace detail {
inline __m128i BroadcastAlpha(__m128i lanes) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xFF), 0xFF); }
}  // namespace detail

// Per channel Mul255(pixel, m) for a constant packed m.
class ModulateBy {
 public:
  explicit ModulateBy(uint32_t m) : m_(_mm_unpacklo_epi8(_mm_set1_epi32(int(m)), _mm_setzero_si128())) {}
  Block operator()(Block b) const {
    __m128i zero = _mm_setzero_si128();
    __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(b.v, zero), m_));
    __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(b.v, zero), m_));
    return {_mm_packus_epi16(lo, hi)};
  }

 private:
  __m128i m_;
};

// Per channel Mul255(a, b) of two blocks.
inline Block ModulateBlocks(Block a, Block b) {
  __m128i zero = _mm_setzero_si128();
  __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(a.v, zero), _mm_unpacklo_epi8(b.v, zero)));
  __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(a.v, zero), _mm_unpackhi_epi8(b.v, zero)));
  return {_mm_packus_epi16(lo, hi)};
}

// BlendSrcAlpha(s, d) for four pixels.
inline Block BlendSrcAlphaBlock(Block s, Block d) {
  __m128i zero = _mm_setzero_si128(), max = _mm_set1_epi16(255);
  auto half = [&](__m128i sl, __m128i dl) {
    __m128i a = detail::BroadcastAlpha(sl);
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(sl, a), _mm_mullo_epi16(dl, _mm_xor_si128(a, max)));
    return Div255x8(sum);
  };
  __m128i lo = half(_mm_unpacklo_epi8(s.v, zero), _mm_unpacklo_epi8(d.v, zero));
  __m128i hi = half(_mm_unpackhi_epi8(s.v, zero), _mm_unpackhi_epi8(d.v, zero));
  return {_mm_packus_epi16(lo, hi)};
}

#else

struct Block {
  uint32_t p[4];
};

inline Block LoadBlock(const uint32_t* p) {
  Block b;
  std::memcpy(b.p, p, sizeof b.p);
  return b;
}
inline Block GatherBlock(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return {{a, b, c, d}}; }
inline void StoreBlock(uint32_t* p, Block b) { std::memcpy(p, b.p, sizeof b.p); }
inline Block Or(Block b, uint32_t bits) {
  for (uint32_t& x : b.p) x |= bits;
  return b;
}
inline Block And(Block b, uint32_t bits) {
  for (uint32_t& x : b.p) x &= bits;
  return b;
}
class ModulateBy {
 public:
  explicit ModulateBy(uint32_t m) : m_(m) {}
  Block operator()(Block b) const {
    for (uint32_t& x : b.p) x = Modulate(x, m_);
    return b;
  }

 private:
  uint32_t m_;
};
inline Block ModulateBlocks(Block a, Block b) {
  for (int i = 0; i < 4; ++i) a.p[i] = Modulate(a.p[i], b.p[i]);
  return a;
}
inline Block BlendSrcAlphaBlock(Block s, Block d) {
  for (int i = 0; i < 4; ++i) s.p[i] = BlendSrcAlpha(s.p[i], d.p[i]);
  return s;
}

#endif

}  // namespace tw::d3d::raster
