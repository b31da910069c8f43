// Texel rows to pixels; see ShadeRows.h.
#include "d3d9/raster/ShadeRows.h"

#include <cstring>

#include "d3d9/raster/ColorMath.h"
#include "d3d9/raster/PixelBlocks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TW_RASTER_AVX2 1
#endif

namespace tw::d3d::raster {
namespace {

// The order matters: texelOr is applied before modulation and blending so that the filled bits
// take part in both, destOr affects only the value read for blending, and storeOr goes on last.
template <bool Mod, bool Blend>
inline uint32_t ShadeOne(uint32_t texel, uint32_t dst, const RowShade& r) {
  texel |= r.texelOr;
  if constexpr (Mod) texel = Modulate(texel, r.modulate);
  if constexpr (Blend) texel = BlendSrcAlpha(texel, dst | r.destOr);
  return texel | r.storeOr;
}

template <bool Mod, bool Blend>
void ShadeRowBlocks(const uint32_t* texels, uint32_t* out, int n, const RowShade& r) {
  // With no arithmetic and no bits to set, the row is a plain copy.
  if (!Mod && !Blend && r.texelOr == 0 && r.storeOr == 0) {
    std::memcpy(out, texels, size_t(n) * 4);
    return;
  }
  const ModulateBy modulate(r.modulate);
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    Block b = Or(LoadBlock(texels + k), r.texelOr);
    if constexpr (Mod) b = modulate(b);
    if constexpr (Blend) b = BlendSrcAlphaBlock(b, Or(LoadBlock(out + k), r.destOr));
    StoreBlock(out + k, Or(b, r.storeOr));
  }
  // The last one to three pixels go through the scalar version, so nothing is read or written past
  // n.
  for (; k < n; ++k) out[k] = ShadeOne<Mod, Blend>(texels[k], out[k], r);
}

#if defined(TW_RASTER_AVX2)

// round(x / 255) per 16-bit lane of products x <= 255 * 255.
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
  // The largest input, 65025, gives 65153 after the bias, then 65153 + 254 = 65407, which shifts
  // down to 255; no step overflows a 16-bit lane.
  __m256i t = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Four pixels in 16-bit lanes (two per 128-bit half): modulated, then blended over d.
template <bool Mod, bool Blend>
__attribute__((target("avx2"))) inline __m256i ShadeLanes(__m256i s, __m256i d, __m256i m) {
  if constexpr (Mod) s = Div255x16(_mm256_mullo_epi16(s, m));
  if constexpr (Blend) {
    // Copies lane 3 of each pixel, its alpha, over all four lanes; it is taken after modulation,
    // so the modulated alpha drives the blend.
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    // For values 0..255, XOR with 255 equals 255 - a.
    __m256i ia = _mm256_xor_si256(a, _mm256_set1_epi16(255));
    // The weights add up to 255, so the sum stays within 65025 and fits its unsigned 16-bit lane;
    // both products are rounded together, once.
    s = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, ia)));
  }
  return s;
}

// Eight pixels per step, widened to 16 bits for the arithmetic. The target attribute lets this
// function use AVX2 without building the whole file for it, so it may run only after HasAvx2 has
// returned true.
template <bool Mod, bool Blend>
__attribute__((target("avx2"))) void ShadeRowAvx2(const uint32_t* texels, uint32_t* out, int n, const RowShade& r) {
  if (!Mod && !Blend && r.texelOr == 0 && r.storeOr == 0) {
    std::memcpy(out, texels, size_t(n) * 4);
    return;
  }
  const __m256i zero = _mm256_setzero_si256();
  const __m256i texelOr = _mm256_set1_epi32(int(r.texelOr)), destOr = _mm256_set1_epi32(int(r.destOr));
  const __m256i storeOr = _mm256_set1_epi32(int(r.storeOr));
  const __m256i m = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(r.modulate)), zero);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    __m256i s = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + k)), texelOr);
    if constexpr (Mod || Blend) {
      __m256i d = zero;
      if constexpr (Blend) d = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + k)), destOr);
      // Unpacking works within each 128-bit half: lo receives pixels 0, 1, 4, 5 and hi receives 2,
      // 3, 6, 7. The pack below works by halves too, which restores the original order without a
      // permute.
      __m256i lo = ShadeLanes<Mod, Blend>(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), m);
      __m256i hi = ShadeLanes<Mod, Blend>(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), m);
      s = _mm256_packus_epi16(lo, hi);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_or_si256(s, storeOr));
  }
  for (; k < n; ++k) out[k] = ShadeOne<Mod, Blend>(texels[k], out[k], r);
}

// The processor is queried once, on the first call, and the answer is kept in a static.
bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

#endif

}  // namespace

// Turns the two flags into template arguments, so the row loops carry no branch on them per pixel.
ShadeRowFn ChooseShadeRow(bool modulate, bool blend) {
#if defined(TW_RASTER_AVX2)
  if (HasAvx2()) {
    if (modulate) return blend ? &ShadeRowAvx2<true, true> : &ShadeRowAvx2<true, false>;
    return blend ? &ShadeRowAvx2<false, true> : &ShadeRowAvx2<false, false>;
  }
#endif
  return PortableShadeRow(modulate, blend);
}

// Gives the block version whatever the processor supports, and serves as the fallback for
// ChooseShadeRow.
ShadeRowFn PortableShadeRow(bool modulate, bool blend) {
  if (modulate) return blend ? &ShadeRowBlocks<true, true> : &ShadeRowBlocks<true, false>;
  return blend ? &ShadeRowBlocks<false, true> : &ShadeRowBlocks<false, false>;
}

}  // namespace tw::d3d::raster
