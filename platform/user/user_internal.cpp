/*
 * Answers the display layer's questions about windows from the window manager's records.
 */
#include "user/user_internal.h"

#include "user/window_manager.h"

namespace tw::user {

bool ManagedWindowLayout::Geometry(HWND hwnd, display::WindowGeometry* out) const {
  Window* w = WindowManager::Instance().Find(hwnd);
  // On false, `out` is left untouched, so callers must check the result.
  if (!w || !out) return false;
  out->window = w->window;
  out->client = w->client;
  out->visible = w->visible;
  return true;
}

std::vector<RECT> ManagedWindowLayout::VisibleClientRects(HWND hwnd) const {
  return WindowManager::Instance().VisibleClientRects(hwnd);
}

}  // namespace tw::user
