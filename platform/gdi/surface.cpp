#include "gdi/surface.h"

#include <cstring>
#include <cwchar>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gdi/color.h"
#include "runtime/counters.h"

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
  uint64_t& filled = counters::Current().gdiPixelsFilled;
  ForEachVisible(logical, [&](const PixelRect& r) {
    filled += uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top);
    // The C library's wide fill (wchar_t is a 32-bit word here) takes the widest stores there are.
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    for (int y = r.top; y < r.bottom; ++y)
      std::wmemset(reinterpret_cast<wchar_t*>(Row(y) + r.left), static_cast<wchar_t>(pixel), size_t(r.right - r.left));
  });
}

namespace {

// Four coverage bytes that are each 0 or 255 (a 1-bit glyph's, or the inside and outside of an
// antialiased one) store `solid` where 255 and leave the rest; returns false, touching nothing, when
// one lies in between.
inline bool StoreSolidFour(uint32_t* row, const uint8_t* cov, uint32_t solid) {
#if defined(__SSE2__)
  uint32_t word;  // cov[0] in the low byte
  std::memcpy(&word, cov, sizeof word);
  if (word == 0) return true;
  if (word != (word & 0x01010101u) * 0xFFu) return false;
  __m128i* at = reinterpret_cast<__m128i*>(row);
  const __m128i colour = _mm_set1_epi32(static_cast<int>(solid));
  if (word == 0xFFFFFFFFu) {
    _mm_storeu_si128(at, colour);
    return true;
  }
  __m128i lanes = _mm_cvtsi32_si128(static_cast<int>(word));
  lanes = _mm_unpacklo_epi8(lanes, lanes);
  lanes = _mm_unpacklo_epi16(lanes, lanes);
  _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(lanes, colour), _mm_andnot_si128(lanes, _mm_loadu_si128(at))));
#else
  for (int i = 0; i < 4; ++i)
    if (cov[i] != 0 && cov[i] != 255) return false;
  for (int i = 0; i < 4; ++i)
    if (cov[i]) row[i] = solid;
#endif
  return true;
}

// n pixels of a row under n coverage bytes, one by one; a monochrome target stores the nearer of
// black and white for a blend.
template <bool kMonochrome, typename StoredFn>
inline void BlendRun(uint32_t* row, const uint8_t* cov, int n, uint32_t color, uint32_t solid, StoredFn stored) {
  for (int i = 0; i < n; ++i)
    if (cov[i] == 255)
      row[i] = solid;
    else if (cov[i])
      row[i] = kMonochrome ? stored(BlendPixel(row[i], color, cov[i])) : BlendPixel(row[i], color, cov[i]);
}

}  // namespace

void Surface::BlendMask(int x, int y, int width, int height, const uint8_t* coverage, uint32_t color) {
  const uint32_t solid = Stored(color & 0x00FFFFFFu);
  auto stored = [this](uint32_t pixel) { return Stored(pixel); };
  uint64_t& filled = counters::Current().gdiPixelsFilled;
  ForEachVisible({x, y, x + width, y + height}, [&](const PixelRect& r) {
    filled += uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top);
    int maskX = r.left - (x + originX_), maskY = r.top - (y + originY_);
    for (int dy = r.top; dy < r.bottom; ++dy) {
      const uint8_t* cov = coverage + static_cast<size_t>(maskY + dy - r.top) * width + maskX;
      uint32_t* row = Row(dy) + r.left;
      const int n = r.right - r.left;
      if (monochrome_) {
        BlendRun<true>(row, cov, n, color, solid, stored);
        continue;
      }
      // Runs of four that are all 0 or 255 are stored at once; a run with a blend in it, and the
      // last pixels, go one by one.
      int i = 0;
      for (; i + 4 <= n; i += 4)
        if (!StoreSolidFour(row + i, cov + i, solid)) BlendRun<false>(row + i, cov + i, 4, color, solid, stored);
      BlendRun<false>(row + i, cov + i, n - i, color, solid, stored);
    }
  });
}

void Surface::SetPixel(int x, int y, uint32_t pixel) { Fill({x, y, x + 1, y + 1}, pixel); }

}  // namespace tw::gdi
