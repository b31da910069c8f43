#include "user/user_internal.h"

#include "user/window_manager.h"

namespace tw::user {

bool GetGeometry(HWND hwnd, WindowGeometry* out) {
  Window* w = WindowManager::Instance().Find(hwnd);
  if (!w || !out) return false;
  out->window = w->window;
  out->client = w->client;
  out->visible = w->visible;
  return true;
}

std::vector<RECT> VisibleClientRects(HWND hwnd) { return WindowManager::Instance().VisibleClientRects(hwnd); }

}  // namespace tw::user
