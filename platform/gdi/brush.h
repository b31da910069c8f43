// Brush: a solid colour, or the null (hollow) brush that paints nothing.
#pragma once

#include "gdi/gdi_object.h"

namespace tw::gdi {

class Brush : public GdiObject {
 public:
  enum class Style { Solid, Null };
  Brush(Style style, COLORREF color) : GdiObject(ObjectKind::Brush), style_(style), color_(color) {}

  Style GetStyle() const { return style_; }
  COLORREF Color() const { return color_; }
  bool Paints() const { return style_ == Style::Solid; }

 private:
  Style style_;
  COLORREF color_;
};

}  // namespace tw::gdi
