// PresentBlit: copies a rectangle of 0xAARRGGBB words onto the Screen (0x00RRGGBB), scaled to
// another rectangle by nearest sampling and clipped to a list of rectangles and to the screen.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include "display/screen.h"

namespace tw::d3d {

// Screen pixel (x, y) of `dest` takes the source pixel whose centre is nearest to the position
// of its own centre mapped into `source`: source.left + floor((x - dest.left + 0.5) * sw / dw).
void BlitScaled(const uint32_t* pixels, int pitchPixels, const RECT& source, const RECT& dest,
                const std::vector<RECT>& clips, display::Screen& screen);

}  // namespace tw::d3d
