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

// cov/255 of `color` over `dst`, per channel; the top byte becomes 0 as GDI writes it.
inline uint32_t BlendPixel(uint32_t dst, uint32_t color, uint32_t cov) {
  if (cov >= 255) return color & 0x00FFFFFFu;
  uint32_t inv = 255 - cov, out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t d = (dst >> shift) & 0xFFu, t = (color >> shift) & 0xFFu;
    uint32_t v = cov * t + inv * d;        // at most 255 * 255
    out |= ((v + 1 + (v >> 8)) >> 8) << shift;  // exactly v / 255 in that range
  }
  return out;
}

}  // namespace tw::gdi
