#include "display/window_layout.h"

#include "display/screen.h"

namespace tw::display {
namespace {
const WindowLayout* installed = nullptr;
}  // namespace

void SetWindowLayout(const WindowLayout* layout) { installed = layout; }

bool GetGeometry(HWND hwnd, WindowGeometry* out) {
  return installed && out && installed->Geometry(hwnd, out);
}

std::vector<RECT> VisibleClientRects(HWND hwnd) {
  if (installed) return installed->VisibleClientRects(hwnd);
  if (hwnd) return {};
  const Screen& screen = Screen::Instance();
  return {RECT{0, 0, screen.Width(), screen.Height()}};
}

}  // namespace tw::display
