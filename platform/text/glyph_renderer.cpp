/*
 * Makes a Glyph from FreeType's glyph slot in a fixed order: load, widen, shear, rasterise,
 * convert to bytes, trim. The outline has to be changed before it is rasterised, and the bearings
 * are taken after the trimming, so that they describe the ink and not FreeType's bitmap box. The
 * pixels are copied because the next load reuses the slot.
 */
#include "text/glyph_renderer.h"

#include "text/face_file.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace tw::text {
namespace {

// Adds half a pixel and rounds down, also below zero: 96 (1.5 pixels) gives 2 and -96 gives -1.
int PixelsFrom26Dot6(FT_Pos value) { return static_cast<int>(std::floor((value + 32) / 64.0)); }

// The bitmap as 0..255 coverage rows.
std::vector<uint8_t> Coverage(const FT_Bitmap& bitmap) {
  const int width = static_cast<int>(bitmap.width), rows = static_cast<int>(bitmap.rows);
  std::vector<uint8_t> out(static_cast<size_t>(width) * rows);
  for (int y = 0; y < rows; ++y) {
    // Rows are pitch bytes apart, which may be more than the pixels need.
    const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    uint8_t* dest = out.data() + static_cast<size_t>(y) * width;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1.
      for (int x = 0; x < width; ++x) dest[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else {
      int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
      for (int x = 0; x < width; ++x) dest[x] = static_cast<uint8_t>(row[x] * 255 / grays);
    }
  }
  return out;
}

// Trims rows and columns without ink; width 0 when there is none.
void TrimToInk(Glyph& glyph) {
  // The bounds start inverted, so the first ink pixel sets all four, and maxX is still -1 when
  // there is none.
  int minX = glyph.width, maxX = -1, minY = glyph.height, maxY = -1;
  for (int y = 0; y < glyph.height; ++y) {
    for (int x = 0; x < glyph.width; ++x) {
      if (glyph.coverage[static_cast<size_t>(y) * glyph.width + x] == 0) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) {
    glyph.width = glyph.height = 0;
    glyph.coverage.clear();
    return;
  }
  int width = maxX - minX + 1, height = maxY - minY + 1;
  if (width == glyph.width && height == glyph.height) return;
  std::vector<uint8_t> trimmed(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    std::copy_n(glyph.coverage.begin() + static_cast<ptrdiff_t>(y + minY) * glyph.width + minX, width,
                trimmed.begin() + static_cast<ptrdiff_t>(y) * width);
  }
  // The placement moves by what was cut, so the ink stays on the same pixels: left 1 with two
  // empty columns becomes 3.
  glyph.left += minX;
  glyph.top += minY;
  glyph.width = width;
  glyph.height = height;
  glyph.coverage = std::move(trimmed);
}

}  // namespace

int EmboldenStrength(int emPixels, int weight) {
  if (weight < 600) return 0;
  // Em 48 gives 2 pixels, 128; weight 900 makes that 128 * 500 / 300 = 213. A small em such as 13
  // still gets one pixel.
  const int bold = 64 * std::max(1, (emPixels + 16) / 32);
  return bold * (std::min(weight, 1000) - 400) / 300;
}

Glyph RenderGlyph(FT_Face face, unsigned glyphIndex, const GlyphStyle& style, int ascent) {
  Glyph glyph;
  const FT_Int32 target = style.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
  // Embedded bitmaps are skipped so that there is an outline to widen and shear. A glyph that
  // fails to load with hinting gets a second try without it.
  if (OrThrowOutOfMemory(FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP | target)) != 0 &&
      OrThrowOutOfMemory(FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) != 0) {
    glyph.abcB = 1;
    // The advance is still 0 here, so -1 balances the abcB of 1.
    glyph.abcC = -1;
    return glyph;
  }
  FT_GlyphSlot slot = face->glyph;
  glyph.advance = PixelsFrom26Dot6(slot->advance.x) + EmboldenAdvance(style.embolden);
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // The vertical strength is 0, so bold does not make the glyph taller.
    if (style.embolden > 0) FT_Outline_EmboldenXY(&slot->outline, style.embolden, 0);
    if (style.oblique) {
      // The matrix is 16.16 fixed point, where 0x10000 is 1; only x changes, in proportion to y.
      FT_Matrix shear{0x10000, static_cast<FT_Fixed>(std::lround(kObliqueSlant * 0x10000)), 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
      OrThrowOutOfMemory(FT_Render_Glyph(slot, style.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL)) != 0) {
    // A glyph that cannot be rasterised keeps its advance and has no ink.
    glyph.abcB = 1;
    glyph.abcC = glyph.advance - 1;
    return glyph;
  }
  glyph.left = slot->bitmap_left;
  // bitmap_top counts up from the baseline and top down from the cell top: ascent 13 and
  // bitmap_top 10 give 3.
  glyph.top = ascent - slot->bitmap_top;
  glyph.width = static_cast<int>(slot->bitmap.width);
  glyph.height = static_cast<int>(slot->bitmap.rows);
  glyph.coverage = Coverage(slot->bitmap);
  TrimToInk(glyph);
  if (glyph.width == 0) {
    glyph.left = glyph.top = 0;
    glyph.abcA = 0;
    glyph.abcB = 1;
  } else {
    glyph.abcA = glyph.left;
    glyph.abcB = static_cast<unsigned>(glyph.width);
  }
  // Negative when the ink reaches past the next pen position: advance 10, left 3 and width 8 give
  // -1.
  glyph.abcC = glyph.advance - glyph.abcA - static_cast<int>(glyph.abcB);
  return glyph;
}

}  // namespace tw::text
