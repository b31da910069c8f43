// Pen: the outline of shapes. Every style but PS_NULL draws solid lines (dashes are not needed);
// width 0 draws one pixel wide, as GDI's cosmetic pens do.
#pragma once

#include "gdi/gdi_object.h"

namespace tw::gdi {

class Pen : public GdiObject {
 public:
  Pen(int style, int width, COLORREF color)
      : GdiObject(ObjectKind::Pen), style_(style), width_(width), color_(color) {}

  int Style() const { return style_; }
  int Width() const { return width_; }
  COLORREF Color() const { return color_; }
  bool Draws() const { return style_ != PS_NULL; }
  int PixelWidth() const { return width_ < 1 ? 1 : width_; }

 private:
  int style_;
  int width_;
  COLORREF color_;
};

}  // namespace tw::gdi
