// Surface: where a DC's drawing lands for one call: 32-bit 0x00RRGGBB words reached through a row
// stride (negative for bottom-up DIBs), a device origin added to logical coordinates, and the clip:
// device rectangles (already within the bounds) outside which nothing is written.
// Rectangles are half-open: a PixelRect covers left <= x < right, top <= y < bottom.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace tw::gdi {

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  PixelRect Intersect(const PixelRect& o) const;
  PixelRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

class Surface {
 public:
  Surface() = default;  // nothing to draw on
  Surface(uint32_t* row0, ptrdiff_t stride, int width, int height);

  bool Valid() const { return row0_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int OriginX() const { return originX_; }
  int OriginY() const { return originY_; }
  // Device pixel (x, y), which must lie within the bounds.
  uint32_t* Row(int y) const { return row0_ + y * stride_; }

  void SetOrigin(int x, int y) { originX_ = x, originY_ = y; }
  // Replaces the clip by these device rectangles (cut to the bounds).
  void SetClip(const std::vector<PixelRect>& deviceRects);
  // Narrows the clip to a logical rectangle, or to the union of disjoint logical rectangles.
  void IntersectClip(const PixelRect& logical) { IntersectClip(std::vector<PixelRect>{logical}); }
  void IntersectClip(const std::vector<PixelRect>& logical);
  const std::vector<PixelRect>& Clip() const { return clip_; }
  PixelRect Bounds() const { return {0, 0, width_, height_}; }
  // True when both surfaces reach the same pixel memory (the same bitmap, or the screen twice).
  bool SharesPixelsWith(const Surface& other) const {
    const uint32_t* a0 = std::min(row0_, Row(height_ - 1));
    const uint32_t* a1 = std::max(row0_, Row(height_ - 1)) + width_;
    const uint32_t* b0 = std::min(other.row0_, other.Row(other.height_ - 1));
    const uint32_t* b1 = std::max(other.row0_, other.Row(other.height_ - 1)) + other.width_;
    return a0 < b1 && b0 < a1;
  }
  // Writes to the screen leave the top byte 0 (the screen has no alpha).
  void SetKeepsAlpha(bool keeps) { keepsAlpha_ = keeps; }
  bool KeepsAlpha() const { return keepsAlpha_; }
  // A monochrome bitmap holds black and white only: colours written to it become the nearer one.
  void SetMonochrome(bool mono) { monochrome_ = mono; }
  bool Monochrome() const { return monochrome_; }
  // The word actually stored for a written colour.
  uint32_t Stored(uint32_t pixel) const {
    if (monochrome_) {
      uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
      return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0x00FFFFFFu : 0u;
    }
    return keepsAlpha_ ? pixel : (pixel & 0x00FFFFFFu);
  }

  // Calls f(deviceRect) for each part of the logical rectangle inside the clip.
  template <typename F>
  void ForEachVisible(const PixelRect& logical, F f) const {
    PixelRect device = logical.Offset(originX_, originY_);
    for (const PixelRect& c : clip_) {
      PixelRect part = device.Intersect(c);
      if (!part.Empty()) f(part);
    }
  }

  void Fill(const PixelRect& logical, uint32_t pixel);
  // An 8-bit coverage mask (row-major, `width` bytes a row) blended in `color` with its top-left at
  // logical (x, y); coverage 0 leaves the pixel untouched.
  void BlendMask(int x, int y, int width, int height, const uint8_t* coverage, uint32_t color);
  void SetPixel(int x, int y, uint32_t pixel);

 private:
  uint32_t* row0_ = nullptr;
  ptrdiff_t stride_ = 0;
  int width_ = 0, height_ = 0;
  int originX_ = 0, originY_ = 0;
  bool keepsAlpha_ = true;
  bool monochrome_ = false;
  std::vector<PixelRect> clip_;
};

}  // namespace tw::gdi
