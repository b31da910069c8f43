#include "gdi/bitmap.h"

#include "runtime/allocation.h"

namespace tw::gdi {

Bitmap::Bitmap(int width, int height, int bitsPixel, Type type, bool topDown)
    : GdiObject(ObjectKind::Bitmap),
      width_(width),
      height_(height),
      bitsPixel_(bitsPixel),
      type_(type),
      topDown_(topDown),
      pixels_(allocation::Buffer<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0u)) {}

int Bitmap::WidthBytes() const {
  if (type_ == Type::DibSection) return ((width_ * bitsPixel_ + 31) / 32) * 4;
  return ((width_ * bitsPixel_ + 15) / 16) * 2;
}

Surface Bitmap::MakeSurface() {
  if (pixels_.empty()) return Surface();
  Surface surface = topDown_ ? Surface(pixels_.data(), width_, width_, height_)
                             // Bottom-up: image row 0 is the last row in memory.
                             : Surface(pixels_.data() + static_cast<size_t>(height_ - 1) * width_,
                                       -static_cast<ptrdiff_t>(width_), width_, height_);
  surface.SetMonochrome(bitsPixel_ == 1);
  return surface;
}

}  // namespace tw::gdi
