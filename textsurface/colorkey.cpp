// The colour-key rule over rasters and its transfer into a texture's level 0.
#include <algorithm>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <immintrin.h>
#endif

#include "textsurface/textsurface.h"

namespace {

// The lock of level 0 over (0, 0, width, height); null when it fails.
DWORD* LockTexels(IDirect3DTexture9* texture, int width, int height, int* pitchWords) {
  D3DLOCKED_RECT locked = {};
  RECT area = {0, 0, width, height};
  if (FAILED(texture->LockRect(0, &locked, &area, 0)) || !locked.pBits) return nullptr;
  *pitchWords = locked.Pitch >= width * 4 ? locked.Pitch / 4 : width;
  return static_cast<DWORD*>(locked.pBits);
}

// The rule over `count` words from `from` to `to` (which may be the same memory), a block of words a
// step in vector lanes (compare with the key, OR in the alpha, clear where the key was; every block
// is loaded before it is stored), the rest one by one. AVX2 where the processor has it, else SSE2.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TEXTSURFACE_AVX2 1
__attribute__((target("avx2"))) inline __m256i KeyedLaneAvx2(const DWORD* from, __m256i key, __m256i alpha) {
  const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  return _mm256_andnot_si256(_mm256_cmpeq_epi32(p, key), _mm256_or_si256(p, alpha));
}

__attribute__((target("avx2"))) ptrdiff_t KeyBlocksAvx2(const DWORD* from, DWORD* to, ptrdiff_t count) {
  const __m256i key = _mm256_set1_epi32(static_cast<int>(ColorKey));
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(OpaqueAlpha));
  ptrdiff_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i a = KeyedLaneAvx2(from + i, key, alpha), b = KeyedLaneAvx2(from + i + 8, key, alpha);
    const __m256i c = KeyedLaneAvx2(from + i + 16, key, alpha), d = KeyedLaneAvx2(from + i + 24, key, alpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i + 8), b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i + 16), c);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i + 24), d);
  }
  for (; i + 8 <= count; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), KeyedLaneAvx2(from + i, key, alpha));
  return i;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}
#endif

void KeyRun(const DWORD* from, DWORD* to, ptrdiff_t count) {
  ptrdiff_t i = 0;
#if defined(TEXTSURFACE_AVX2)
  if (count >= 8 && HasAvx2()) i = KeyBlocksAvx2(from, to, count);
#endif
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i key = _mm_set1_epi32(static_cast<int>(ColorKey));
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(OpaqueAlpha));
  auto lane = [&](ptrdiff_t at) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    return _mm_andnot_si128(_mm_cmpeq_epi32(p, key), _mm_or_si128(p, alpha));
  };
  for (; i + 16 <= count; i += 16) {
    const __m128i a = lane(i), b = lane(i + 4), c = lane(i + 8), d = lane(i + 12);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 4), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 12), d);
  }
  for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), lane(i));
#endif
  for (; i < count; ++i) to[i] = KeyedTexel(from[i]);
}

}  // namespace

void ApplyColorKey(const DWORD* source, int sourceStride, DWORD* dest, int destStride, int columns, int rows) {
  if (columns <= 0) return;
  // Rows that follow each other on both sides are one run.
  if (rows > 1 && sourceStride == columns && destStride == columns) {
    KeyRun(source, dest, static_cast<ptrdiff_t>(columns) * rows);
    return;
  }
  for (int j = 0; j < rows; ++j)
    KeyRun(source + static_cast<ptrdiff_t>(j) * sourceStride, dest + static_cast<ptrdiff_t>(j) * destStride, columns);
}

void ConvertColorKeyInPlace(DWORD* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  KeyRun(pixels, pixels, static_cast<ptrdiff_t>(width) * height);
}

void FillTextureWithKey(IDirect3DTexture9* texture, int width, int height) {
  if (!texture || width <= 0 || height <= 0) return;
  int pitch = 0;
  DWORD* texels = LockTexels(texture, width, height, &pitch);
  if (!texels) return;
  for (int j = 0; j < height; ++j) std::fill_n(texels + static_cast<ptrdiff_t>(j) * pitch, width, ColorKey);
  texture->UnlockRect(0);
}

void TransferTextSurface(const TextSurface& surface, IDirect3DTexture9* texture, int columns, int rows,
                         int stride) {
  if (!texture || !surface.bits || stride < 0) return;
  int pitch = 0;
  DWORD* texels = LockTexels(texture, surface.width, surface.height, &pitch);
  if (!texels) return;
  // The lock succeeded over the surface's size, so clipping to the surface keeps both sides in bounds.
  columns = std::min(columns, surface.width);
  rows = std::min(rows, surface.height);
  if (rows > 0 && columns > 0) {  // the last word read must lie in the surface
    long long lastRowEnd = static_cast<long long>(rows - 1) * stride + columns;
    long long words = static_cast<long long>(surface.width) * surface.height;
    if (lastRowEnd > words) rows = static_cast<int>((words - columns) / stride) + 1;
  }
  ApplyColorKey(surface.bits, stride, texels, pitch, columns, rows);
  texture->UnlockRect(0);
}

void TransferTextSurface(const TextSurface& surface, IDirect3DTexture9* texture) {
  TransferTextSurface(surface, texture, surface.width, surface.height, surface.width);
}

void TransferTextSurface(const TextSurface& surface, IDirect3DTexture9* texture, const TextExtent& extent) {
  TransferTextSurface(surface, texture, extent.cx, extent.cy, surface.width);
}
