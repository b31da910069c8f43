#include "gdi/surface.h"

#include <cwchar>

#include <algorithm>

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

void Surface::BlendMask(int x, int y, int width, int height, const uint8_t* coverage, uint32_t color) {
  const uint32_t solid = Stored(color & 0x00FFFFFFu);
  ForEachVisible({x, y, x + width, y + height}, [&](const PixelRect& r) {
    int maskX = r.left - (x + originX_), maskY = r.top - (y + originY_);
    for (int dy = r.top; dy < r.bottom; ++dy) {
      const uint8_t* cov = coverage + static_cast<size_t>(maskY + dy - r.top) * width + maskX;
      uint32_t* row = Row(dy);
      for (int dx = r.left; dx < r.right; ++dx, ++cov)
        if (*cov == 255)
          row[dx] = solid;
        else if (*cov)
          row[dx] = monochrome_ ? Stored(BlendPixel(row[dx], color, *cov)) : BlendPixel(row[dx], color, *cov);
    }
  });
}

void Surface::SetPixel(int x, int y, uint32_t pixel) { Fill({x, y, x + 1, y + 1}, pixel); }

}  // namespace tw::gdi
