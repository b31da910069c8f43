// Four pixels at a time for the fast plans: the same arithmetic as color_math.h's Modulate and
// BlendSrcAlpha (one round-to-nearest division by 255 per channel), bit for bit, in SSE2 16-bit
// lanes (Sse2Blocks) or in plain code (ScalarBlocks). A routine written over a Blocks type runs
// at either level; Sse2Blocks exists where the compiler targets SSE2.
#pragma once

#include <cstdint>
#include <cstring>

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/simd.h"

namespace tw::d3d::raster {

struct ScalarBlocks {
  struct Block {
    uint32_t p[4];
  };
  static Block Load(const uint32_t* p) {
    Block b;
    std::memcpy(b.p, p, sizeof b.p);
    return b;
  }
  static Block Gather(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return {{a, b, c, d}}; }
  static void Store(uint32_t* p, Block b) { std::memcpy(p, b.p, sizeof b.p); }
  static Block Or(Block b, uint32_t bits) {
    for (uint32_t& x : b.p) x |= bits;
    return b;
  }
  // Per channel Mul255(pixel, m) for a constant packed m.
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
  // Per channel Mul255(a, b) of two blocks.
  static Block ModulateBlocks(Block a, Block b) {
    for (int i = 0; i < 4; ++i) a.p[i] = Modulate(a.p[i], b.p[i]);
    return a;
  }
  // BlendSrcAlpha(s, d) for four pixels.
  static Block BlendSrcAlpha(Block s, Block d) {
    for (int i = 0; i < 4; ++i) s.p[i] = raster::BlendSrcAlpha(s.p[i], d.p[i]);
    return s;
  }
};

#if defined(__SSE2__)
struct Sse2Blocks {
  struct Block {
    __m128i v;
  };
  static Block Load(const uint32_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
  static Block Gather(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return {_mm_set_epi32(int(d), int(c), int(b), int(a))};
  }
  static void Store(uint32_t* p, Block b) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), b.v); }
  static Block Or(Block b, uint32_t bits) { return {_mm_or_si128(b.v, _mm_set1_epi32(int(bits)))}; }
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
  static Block ModulateBlocks(Block a, Block b) {
    __m128i zero = _mm_setzero_si128();
    __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(a.v, zero), _mm_unpacklo_epi8(b.v, zero)));
    __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(a.v, zero), _mm_unpackhi_epi8(b.v, zero)));
    return {_mm_packus_epi16(lo, hi)};
  }
  static Block BlendSrcAlpha(Block s, Block d) {
    __m128i zero = _mm_setzero_si128(), max = _mm_set1_epi16(255);
    auto half = [&](__m128i sl, __m128i dl) {
      __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sl, 0xFF), 0xFF);
      __m128i sum = _mm_add_epi16(_mm_mullo_epi16(sl, a), _mm_mullo_epi16(dl, _mm_xor_si128(a, max)));
      return Div255x8(sum);
    };
    __m128i lo = half(_mm_unpacklo_epi8(s.v, zero), _mm_unpacklo_epi8(d.v, zero));
    __m128i hi = half(_mm_unpackhi_epi8(s.v, zero), _mm_unpackhi_epi8(d.v, zero));
    return {_mm_packus_epi16(lo, hi)};
  }
};
#endif

// fn.template operator()<Blocks>() with the widest Blocks the level allows.
template <class Fn>
inline decltype(auto) WithBlocks(Fn&& fn) {
#if defined(__SSE2__)
  if (HasSse2()) return fn.template operator()<Sse2Blocks>();
#endif
  return fn.template operator()<ScalarBlocks>();
}

}  // namespace tw::d3d::raster
