// Where a capture has ink: everything that is not flat fill.
#pragma once

#include "tools/gallery/picture.h"

namespace gallery {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// A pixel is background when some `flat` x `flat` square of one colour covers it: the window's
// fill, a filled rectangle or a texture's empty part, but never a glyph stroke, a gradient or an
// antialiased edge. Returns the smallest box holding every other pixel inside `area`, grown by
// `pad` on each side and kept inside `area`; empty when `area` is all background.
Box InkedBounds(const Picture& picture, Box area, int flat = 9, int pad = 4);

}  // namespace gallery
