// PixelRows: the row loops of Clear and Present, vectorised by hand (the compiler's own vectorizer
// does not take these loops at -O2).
#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace tw::d3d {

// out[0..n) = value, through the C library's wide fill (wchar_t is a 32-bit word here), which
// picks the widest stores the processor has.
inline void FillRow(uint32_t* out, int n, uint32_t value) {
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  if (n > 0) std::wmemset(reinterpret_cast<wchar_t*>(out), static_cast<wchar_t>(value), size_t(n));
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline void CopyRowMaskedAvx2(uint32_t* out, const uint32_t* in, int n,
                                                              uint32_t mask) {
  int i = 0;
  const __m256i m = _mm256_set1_epi32(int(mask));
  for (; i + 8 <= n; i += 8) {
    __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_and_si256(p, m));
  }
  for (; i < n; ++i) out[i] = in[i] & mask;
}
#endif

// out[i] = in[i] & mask for i in [0, n); the rows do not overlap.
inline void CopyRowMasked(uint32_t* out, const uint32_t* in, int n, uint32_t mask) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return CopyRowMaskedAvx2(out, in, n, mask);
#endif
  int i = 0;
#if defined(__SSE2__)
  const __m128i m = _mm_set1_epi32(int(mask));
  for (; i + 4 <= n; i += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(p, m));
  }
#endif
  for (; i < n; ++i) out[i] = in[i] & mask;
}

}  // namespace tw::d3d
