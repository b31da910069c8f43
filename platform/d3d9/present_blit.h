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
// Source rows whose flag is set in `pending` show as their `color` (a clear not yet written).
struct PendingRows {
  const uint8_t* pending = nullptr;  // null: every row is in `pixels`
  const uint32_t* color = nullptr;
};

void BlitScaled(const uint32_t* pixels, int pitchPixels, const RECT& source, const RECT& dest,
                const std::vector<RECT>& clips, display::Screen& screen, PendingRows rows = {});

}  // namespace tw::d3d
