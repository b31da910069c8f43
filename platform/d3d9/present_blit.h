// PresentBlit: copies a rectangle of 0xAARRGGBB words onto the Screen (0x00RRGGBB), scaled to
// another rectangle by nearest sampling and clipped to a list of rectangles and to the screen.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include "d3d9/pending_clear.h"
#include "display/screen.h"

namespace tw::d3d {

// Screen pixel (x, y) of `dest` takes the source pixel whose centre is nearest to the position
// of its own centre mapped into `source`: source.left + floor((x - dest.left + 0.5) * sw / dw).
// Where `pending` says a source pixel waits for a clear, the screen takes that clear's colour.
void BlitScaled(const uint32_t* pixels, int pitchPixels, const RECT& source, const RECT& dest,
                const std::vector<RECT>& clips, display::Screen& screen, const PendingClear* pending = nullptr);

}  // namespace tw::d3d
