// Bitmap: a GDI bitmap whose pixels it owns as 32-bit 0x00RRGGBB words. A DIB section keeps the
// row order its header asked for (top-down for a negative height, bottom-up otherwise) because the
// program reads and writes that memory itself; other bitmaps are stored top-down. A monochrome
// bitmap (a memory DC's default 1 x 1 one) reports 1 bit per pixel and is stored the same way,
// holding only black (0) and white (0x00FFFFFF) words.
//
// A device bitmap's rows may wait for one colour instead of holding it: a new one is black and a
// fill of the whole of it only records the colour, and a drawing call writes the colour into the
// rows it reaches first (MakeSurface). A DIB section's memory is the program's and never waits.
#pragma once

#include <cstdint>
#include <memory>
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
  // The pixel memory as laid out in memory (a DIB section's ppvBits), every row written.
  uint32_t* Bits() {
    Materialize(0, height_);
    return pixels_.get();
  }
  // Bytes per row as GetObject reports it (rows of 16-bit words for device bitmaps).
  int WidthBytes() const;

  // A drawing target over the pixels, logical (0, 0) at the top-left pixel: rows [top, bottom)
  // written (the caller draws nowhere else), every row without them.
  Surface MakeSurface();
  Surface MakeSurface(int top, int bottom);
  // The same target with rows left waiting, for a reader that asks RowWaits first.
  Surface PeekSurface();

  // A 32-bit device bitmap's every pixel becomes `pixel` without a write; false for other bitmaps.
  bool FillAll(uint32_t pixel);
  bool AnyWaiting() const { return waitingRows_ > 0; }
  bool RowWaits(int y) const { return waitingRows_ > 0 && waiting_[static_cast<size_t>(y)] != 0; }
  uint32_t WaitingColor() const { return waitingColor_; }

 private:
  void Materialize(int top, int bottom);

  int width_, height_, bitsPixel_;
  Type type_;
  bool topDown_;
  std::unique_ptr<uint32_t[]> pixels_;
  std::vector<uint8_t> waiting_;  // device bitmaps: a row holds waitingColor_ only in name
  uint32_t waitingColor_ = 0;
  int waitingRows_ = 0;
};

}  // namespace tw::gdi
