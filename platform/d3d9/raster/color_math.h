// 8-bit channel arithmetic on packed 0xAARRGGBB words, shared by every pixel stage.
//
// Rounding contract: a product of two 8-bit values a*b/255 is rounded to nearest, computed
// exactly as (a*b + 127) / 255; sums saturate at 255, differences at 0.
#pragma once

#include <cstdint>

namespace tw::d3d::raster {

constexpr uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }
constexpr uint32_t AlphaOf(uint32_t argb) { return argb >> 24; }
constexpr uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// round(x / 255) for 0 <= x <= 65025 (every product of two 8-bit values).
constexpr uint32_t Div255(uint32_t x) {
  uint32_t t = x + 128;
  return (t + (t >> 8)) >> 8;
}
constexpr uint32_t Mul255(uint32_t a, uint32_t b) { return Div255(a * b); }
constexpr uint32_t Sat255(int v) { return v < 0 ? 0u : v > 255 ? 255u : uint32_t(v); }

// Applies f(channelA, channelB) to the four channels of two packed words; f returns 0..255.
template <class F>
constexpr uint32_t PerChannel(uint32_t a, uint32_t b, F f) {
  return f(a >> 24, b >> 24) << 24 | f((a >> 16) & 0xFF, (b >> 16) & 0xFF) << 16 |
         f((a >> 8) & 0xFF, (b >> 8) & 0xFF) << 8 | f(a & 0xFF, b & 0xFF);
}

constexpr uint32_t Modulate(uint32_t a, uint32_t b) {
  return PerChannel(a, b, [](uint32_t x, uint32_t y) { return Mul255(x, y); });
}

// Source-over with the source's own alpha: s*a + d*(255-a) per channel, one rounding, two
// channels at a time in 16-bit lanes (the sum never exceeds 255*255).
inline uint32_t BlendSrcAlpha(uint32_t s, uint32_t d) {
  uint32_t a = s >> 24, ia = 255 - a;
  uint32_t rb = (s & 0x00FF00FF) * a + (d & 0x00FF00FF) * ia + 0x00800080;
  uint32_t ag = ((s >> 8) & 0x00FF00FF) * a + ((d >> 8) & 0x00FF00FF) * ia + 0x00800080;
  rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
  return rb | ag;
}

}  // namespace tw::d3d::raster
