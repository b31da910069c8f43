/*
 * Answers where windows lie by asking the installed layout. Without one, no window has a geometry,
 * and only a null handle has a visible area, the whole screen.
 */
#include "display/window_layout.h"

#include "display/display_state.h"

namespace tw::display {

void SetWindowLayout(const WindowLayout* layout) { State().layout = layout; }

bool GetGeometry(HWND hwnd, WindowGeometry* out) {
  const WindowLayout* installed = State().layout;
  return installed && out && installed->Geometry(hwnd, out);
}

std::vector<RECT> VisibleClientRects(HWND hwnd) {
  if (const WindowLayout* installed = State().layout) return installed->VisibleClientRects(hwnd);
  if (hwnd) return {};
  const Screen& screen = State().screen;
  return {RECT{0, 0, screen.Width(), screen.Height()}};
}

}  // namespace tw::display
