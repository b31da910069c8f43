// What the rest of the platform asks of user32 beyond its exported functions.
#pragma once

#include <windows.h>

#include "display/window_layout.h"

namespace tw::user {

// The window manager's answers to display::WindowLayout; installed when the window manager is made.
class ManagedWindowLayout final : public display::WindowLayout {
 public:
  bool Geometry(HWND hwnd, display::WindowGeometry* out) const override;
  std::vector<RECT> VisibleClientRects(HWND hwnd) const override;
};

// The process's module handle (what GetModuleHandle(NULL) returns), without a trace line.
HINSTANCE ModuleHandle();

}  // namespace tw::user
