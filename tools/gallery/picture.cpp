/*
 * Holds the pixel work behind the gallery's pictures: loading and saving PNG files, cutting,
 * scaling, filling, pasting and lettering. Set drops writes outside the raster, but At reads
 * unchecked, so loops that read keep their coordinates inside first. Crop, Enlarge and Reduce
 * build a new picture, while Fill, Draw and Label change this one in place. Label takes glyph
 * coverage from the font source and blends it over the pixels already there.
 */
#include "tools/gallery/picture.h"

#include <algorithm>

#include "display/png.h"
#include "text/font_source.h"
#include "runtime/codepage.h"

namespace gallery {

Picture::Picture(int width, int height, uint32_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

bool Picture::Load(const std::string& path, Picture* out) {
  tw::display::Image image;
  // Returning before any assignment leaves `out` as it was when the file cannot be read.
  if (!tw::display::ReadPng(path, &image)) return false;
  out->width_ = image.width;
  out->height_ = image.height;
  out->pixels_ = std::move(image.pixels);
  return true;
}

bool Picture::Save(const std::string& path, std::string* error) const {
  const tw::display::PixelRows rows{pixels_.data(), width_, height_, static_cast<size_t>(width_)};
  return tw::display::WritePng(path, rows, tw::display::PngColorSpace::Srgb, error);
}

void Picture::Set(int x, int y, uint32_t color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = color;
}

Picture Picture::Crop(int x, int y, int w, int h) const {
  // Both corners are clamped separately, so a rectangle hanging over an edge shrinks: x = -3, w =
  // 10 in a wide picture gives columns 0 to 6.
  int x0 = std::clamp(x, 0, width_), y0 = std::clamp(y, 0, height_);
  int x1 = std::clamp(x + w, 0, width_), y1 = std::clamp(y + h, 0, height_);
  Picture out(x1 - x0, y1 - y0, 0);
  for (int row = y0; row < y1; ++row)
    for (int col = x0; col < x1; ++col) out.Set(col - x0, row - y0, At(col, row));
  return out;
}

Picture Picture::Enlarge(int factor) const {
  Picture out(width_ * factor, height_ * factor, 0);
  for (int y = 0; y < out.height_; ++y)
    for (int x = 0; x < out.width_; ++x) out.pixels_[static_cast<size_t>(y) * out.width_ + x] = At(x / factor, y / factor);
  return out;
}

Picture Picture::Reduce(int factor) const {
  // The division drops a remainder: width 10 by factor 4 gives 2 columns, and source columns 8 and
  // 9 go unused.
  Picture out(width_ / factor, height_ / factor, 0);
  const int n = factor * factor;
  for (int y = 0; y < out.height_; ++y) {
    for (int x = 0; x < out.width_; ++x) {
      uint32_t r = 0, g = 0, b = 0;
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) {
          uint32_t p = At(x * factor + dx, y * factor + dy);
          r += (p >> 16) & 0xFF;
          g += (p >> 8) & 0xFF;
          b += p & 0xFF;
        }
      }
      // Adding n / 2 rounds to nearest: with factor 2, a sum of 6 gives (6 + 2) / 4 = 2.
      out.Set(x, y, ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n));
    }
  }
  return out;
}

void Picture::Fill(int x, int y, int w, int h, uint32_t color) {
  for (int row = std::max(0, y); row < std::min(height_, y + h); ++row)
    for (int col = std::max(0, x); col < std::min(width_, x + w); ++col) Set(col, row, color);
}

void Picture::Draw(const Picture& source, int x, int y) {
  for (int row = 0; row < source.height_; ++row)
    for (int col = 0; col < source.width_; ++col) Set(x + col, y + row, source.At(col, row));
}

int Picture::Label(const std::string& utf8, int x, int y, int pixelHeight, uint32_t color) {
  tw::text::FontRequest request;
  request.height = -pixelHeight;
  request.weight = 400;
  request.quality = 4;  // antialiased
  request.face = u"Arial";
  auto font = tw::text::FontSource::Instance().Realize(request);
  int pen = x;
  const std::u16string text = tw::codepage::Utf8ToUtf16(utf8);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    const tw::text::Glyph& glyph = font->GlyphFor(c);
    for (int gy = 0; gy < glyph.height; ++gy) {
      for (int gx = 0; gx < glyph.width; ++gx) {
        uint32_t cov = glyph.coverage[static_cast<size_t>(gy) * glyph.width + gx];
        if (!cov) continue;
        int px = pen + glyph.left + gx, py = y + glyph.top + gy;
        // Tested before At, which has no check of its own. The pen still advances past clipped
        // glyphs, so the returned width is that of the whole text.
        if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
        uint32_t d = At(px, py);
        auto mix = [&](int shift) {
          uint32_t s = (color >> shift) & 0xFF, t = (d >> shift) & 0xFF;
          return ((s * cov + t * (255 - cov) + 127) / 255) << shift;
        };
        Set(px, py, mix(16) | mix(8) | mix(0));
      }
    }
    pen += glyph.advance;
  }
  return pen - x;
}

}  // namespace gallery
