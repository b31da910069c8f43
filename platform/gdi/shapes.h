// Shapes: GDI's aliased ellipse and rectangle. Both cover the box's left and top edges but not its
// right and bottom ones; the pen's outline lies inside the box, the brush fills what it encloses.
#pragma once

#include "gdi/surface.h"

namespace tw::gdi {

class Brush;
class Pen;

class Shapes {
 public:
  // Pixels whose centres lie inside the ellipse inscribed in `box` belong to it; those also outside
  // the ellipse shrunk by the pen width form the outline.
  static void Ellipse(Surface& surface, PixelRect box, const Pen& pen, const Brush& brush);
  static void Rectangle(Surface& surface, PixelRect box, const Pen& pen, const Brush& brush);
};

}  // namespace tw::gdi
