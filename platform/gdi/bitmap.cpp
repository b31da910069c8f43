/*
 * Allocates a bitmap's pixel words and decides when a device bitmap's rows are really written.
 * Each waiting row has a flag in waiting_, waitingRows_ counts the set flags, and one
 * waitingColor_ serves them all. FillAll sets every flag, while Materialize clears flags as it
 * writes rows, which MakeSurface has it do before exposing the pixels.
 */
#include "gdi/bitmap.h"

#include <algorithm>
#include <cwchar>

#include "runtime/allocation.h"

namespace tw::gdi {

Bitmap::Bitmap(int width, int height, int bitsPixel, Type type, bool topDown)
    : GdiObject(ObjectKind::Bitmap),
      width_(width),
      height_(height),
      bitsPixel_(bitsPixel),
      type_(type),
      topDown_(topDown) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (count == 0) return;
  if (type == Type::DibSection) {
    pixels_ = allocation::Array<uint32_t>(count, true);  // zeroed: the program reads it
  } else {
    // Needs no zeroing: every row starts out waiting for waitingColor_, initially 0, and
    // Materialize writes it before use.
    pixels_ = allocation::Array<uint32_t>(count, false);
    waiting_.assign(static_cast<size_t>(height), 1);
    waitingRows_ = height;
  }
}

int Bitmap::WidthBytes() const {
  if (type_ == Type::DibSection) return ((width_ * bitsPixel_ + 31) / 32) * 4;
  // Three pixels at 24 bits are 72 bits: (72 + 15) / 16 = 5 words, 10 bytes here, but 12 bytes for
  // a DIB section.
  return ((width_ * bitsPixel_ + 15) / 16) * 2;
}

void Bitmap::Materialize(int top, int bottom) {
  if (waitingRows_ == 0) return;
  top = std::max(top, 0);
  bottom = std::min(bottom, height_);
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  for (int y = top; y < bottom && waitingRows_ > 0; ++y) {
    if (!waiting_[static_cast<size_t>(y)]) continue;
    std::wmemset(reinterpret_cast<wchar_t*>(pixels_.get() + static_cast<size_t>(y) * width_),
                 static_cast<wchar_t>(waitingColor_), static_cast<size_t>(width_));
    waiting_[static_cast<size_t>(y)] = 0;
    --waitingRows_;
  }
}

bool Bitmap::FillAll(uint32_t pixel) {
  if (type_ != Type::Device || bitsPixel_ != 32 || !pixels_) return false;
  std::fill(waiting_.begin(), waiting_.end(), uint8_t{1});
  waitingRows_ = height_;
  waitingColor_ = pixel;
  return true;
}

Surface Bitmap::MakeSurface() { return MakeSurface(0, height_); }

Surface Bitmap::MakeSurface(int top, int bottom) {
  Materialize(top, bottom);
  return PeekSurface();
}

Surface Bitmap::PeekSurface() {
  if (!pixels_) return Surface();
  // A bottom-up 4 x 3 bitmap starts at word 8 with stride -4, so image row 2 lands on word 0.
  Surface surface = topDown_ ? Surface(pixels_.get(), width_, width_, height_)
                             // Bottom-up: image row 0 is the last row in memory.
                             : Surface(pixels_.get() + static_cast<size_t>(height_ - 1) * width_,
                                       -static_cast<ptrdiff_t>(width_), width_, height_);
  surface.SetMonochrome(bitsPixel_ == 1);
  return surface;
}

}  // namespace tw::gdi
