#include "gdi/surface.h"

#include <cwchar>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gdi/color.h"

namespace tw::gdi {

PixelRect PixelRect::Intersect(const PixelRect& o) const {
  PixelRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
              std::min(bottom, o.bottom)};
  if (r.Empty()) return {};
  return r;
}

Surface::Surface(uint32_t* row0, ptrdiff_t stride, int width, int height)
    : row0_(row0), stride_(stride), width_(width), height_(height) {
  if (row0_ && width > 0 && height > 0) clip_.push_back(Bounds());
}

void Surface::SetClip(const std::vector<PixelRect>& deviceRects) {
  clip_.clear();
  for (const PixelRect& r : deviceRects) {
    PixelRect part = r.Intersect(Bounds());
    if (!part.Empty()) clip_.push_back(part);
  }
}

void Surface::IntersectClip(const std::vector<PixelRect>& logical) {
  std::vector<PixelRect> kept;
  for (const PixelRect& l : logical) {
    PixelRect device = l.Offset(originX_, originY_);
    for (const PixelRect& c : clip_) {
      PixelRect part = c.Intersect(device);
      if (!part.Empty()) kept.push_back(part);
    }
  }
  clip_ = std::move(kept);
}

void Surface::Fill(const PixelRect& logical, uint32_t pixel) {
  pixel = Stored(pixel);
  ForEachVisible(logical, [&](const PixelRect& r) {
    // The C library's wide fill (wchar_t is a 32-bit word here) takes the widest stores there are.
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    for (int y = r.top; y < r.bottom; ++y)
      std::wmemset(reinterpret_cast<wchar_t*>(Row(y) + r.left), static_cast<wchar_t>(pixel), size_t(r.right - r.left));
  });
}

namespace {

// Four coverage bytes (cov[0] in the low byte of `word`) that are each 0 or 255 (a 1-bit glyph's, or
// the inside and outside of an antialiased one) store `solid` where 255 and leave the rest; returns
// false, touching nothing, when one lies in between.
inline bool StoreSolidFour(uint32_t* row, uint32_t word, uint32_t solid) {
  if (word == 0) return true;
  if (word != (word & 0x01010101u) * 0xFFu) return false;
#if defined(__SSE2__)
  __m128i lanes = _mm_cvtsi32_si128(static_cast<int>(word));
  lanes = _mm_unpacklo_epi8(lanes, lanes);
  lanes = _mm_unpacklo_epi16(lanes, lanes);
  __m128i* at = reinterpret_cast<__m128i*>(row);
  const __m128i old = _mm_loadu_si128(at);
  _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(lanes, _mm_set1_epi32(static_cast<int>(solid))),
                                    _mm_andnot_si128(lanes, old)));
#else
  for (int i = 0; i < 4; ++i, word >>= 8)
    if (word & 0xFFu) row[i] = solid;
#endif
  return true;
}

}  // namespace

void Surface::BlendMask(int x, int y, int width, int height, const uint8_t* coverage, uint32_t color) {
  const uint32_t solid = Stored(color & 0x00FFFFFFu);
  auto blendOne = [&](uint32_t& pixel, uint8_t c) {
    if (c == 255)
      pixel = solid;
    else if (c)
      pixel = monochrome_ ? Stored(BlendPixel(pixel, color, c)) : BlendPixel(pixel, color, c);
  };
  ForEachVisible({x, y, x + width, y + height}, [&](const PixelRect& r) {
    int maskX = r.left - (x + originX_), maskY = r.top - (y + originY_);
    for (int dy = r.top; dy < r.bottom; ++dy) {
      const uint8_t* cov = coverage + static_cast<size_t>(maskY + dy - r.top) * width + maskX;
      uint32_t* row = Row(dy);
      int dx = r.left;
      for (; dx + 4 <= r.right; dx += 4, cov += 4) {
        const uint32_t word = uint32_t{cov[0]} | uint32_t{cov[1]} << 8 | uint32_t{cov[2]} << 16 | uint32_t{cov[3]} << 24;
        if (!StoreSolidFour(row + dx, word, solid))
          for (int i = 0; i < 4; ++i) blendOne(row[dx + i], cov[i]);
      }
      for (; dx < r.right; ++dx, ++cov) blendOne(row[dx], *cov);
    }
  });
}

void Surface::SetPixel(int x, int y, uint32_t pixel) { Fill({x, y, x + 1, y + 1}, pixel); }

}  // namespace tw::gdi
