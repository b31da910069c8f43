// Colour conversions between GDI's COLORREF (0x00BBGGRR) and the pixel words of 32-bit DIBs and the
// screen (0x00RRGGBB, blue in the lowest byte).
#pragma once

#include <cstdint>

#include <windows.h>

namespace tw::gdi {

inline uint32_t PixelFromColorRef(COLORREF c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

inline COLORREF ColorRefFromPixel(uint32_t p) {
  return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

// cov/255 of `color` over `dst`, per channel rounded down; the top byte becomes 0 as GDI writes it.
// Red and blue are blended side by side in one word (each lane stays below 2^16).
inline uint32_t BlendPixel(uint32_t dst, uint32_t color, uint32_t cov) {
  if (cov >= 255) return color & 0x00FFFFFFu;
  const uint32_t inv = 255 - cov;
  uint32_t rb = (color & 0x00FF00FFu) * cov + (dst & 0x00FF00FFu) * inv;
  uint32_t g = ((color >> 8) & 0xFFu) * cov + ((dst >> 8) & 0xFFu) * inv;
  // v / 255 == (v + 1 + (v >> 8)) >> 8 for every v up to 255 * 255, lane by lane.
  rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  g = (g + 1 + (g >> 8)) >> 8;
  return rb | (g << 8);
}

}  // namespace tw::gdi
