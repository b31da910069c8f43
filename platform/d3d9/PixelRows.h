// PixelRows: the row loops of Clear and Present, four 32-bit words at a time where SSE2 is there
// (the compiler's own vectorizer does not take these loops at -O2).
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tw::d3d {

// out[0..n) = value.
inline void FillRow(uint32_t* out, int n, uint32_t value) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(int(value));
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
#endif
  for (; i < n; ++i) out[i] = value;
}

// out[i] = in[i] & mask for i in [0, n); the rows do not overlap.
inline void CopyRowMasked(uint32_t* out, const uint32_t* in, int n, uint32_t mask) {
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
