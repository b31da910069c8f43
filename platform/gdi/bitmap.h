// Bitmap: a GDI bitmap whose pixels it owns as 32-bit 0x00RRGGBB words. A DIB section keeps the
// row order its header asked for (top-down for a negative height, bottom-up otherwise) because the
// program reads and writes that memory itself; other bitmaps are stored top-down. A monochrome
// bitmap (a memory DC's default 1 x 1 one) reports 1 bit per pixel and is stored the same way,
// holding only black (0) and white (0x00FFFFFF) words.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/gdi_object.h"
#include "gdi/surface.h"

namespace tw::gdi {

class Bitmap : public GdiObject {
 public:
  enum class Type { Device, DibSection };

  // Throws std::bad_alloc when the pixels cannot be had (runtime/allocation.h).
  Bitmap(int width, int height, int bitsPixel, Type type, bool topDown);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitsPixel() const { return bitsPixel_; }
  Type GetType() const { return type_; }
  bool TopDown() const { return topDown_; }
  // The pixel memory as laid out in memory (a DIB section's ppvBits).
  uint32_t* Bits() { return pixels_.data(); }
  // Bytes per row as GetObject reports it (rows of 16-bit words for device bitmaps).
  int WidthBytes() const;

  // A drawing target over the pixels, logical (0, 0) at the top-left pixel.
  Surface MakeSurface();

 private:
  int width_, height_, bitsPixel_;
  Type type_;
  bool topDown_;
  std::vector<uint32_t> pixels_;
};

}  // namespace tw::gdi
