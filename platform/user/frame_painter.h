// The window frame as DefWindowProc paints it on WM_NCPAINT and WM_NCACTIVATE: border, caption with
// the title, and the minimize, maximize and close boxes, drawn straight into the screen.
#pragma once

#include <windows.h>

#include "user/window.h"

namespace tw::user {

// Screen rectangles of the caption's parts; empty for a window without a caption.
struct CaptionLayout {
  RECT caption = {0, 0, 0, 0};
  RECT text = {0, 0, 0, 0};
  RECT minimize = {0, 0, 0, 0}, maximize = {0, 0, 0, 0}, close = {0, 0, 0, 0};
};
CaptionLayout LayoutCaption(const Window& window);

// The WM_NCHITTEST answer for a screen point.
LRESULT HitTest(const Window& window, int x, int y);

void PaintFrame(const Window& window);

// Frame colours (screen words 0x00RRGGBB).
constexpr uint32_t kFrameColor = 0x00D4D0C8;
constexpr uint32_t kFrameEdgeColor = 0x00404040;
constexpr uint32_t kActiveCaptionColor = 0x000A246A;
constexpr uint32_t kInactiveCaptionColor = 0x00808080;

}  // namespace tw::user
