// WindowLayout: where the windows are on the screen. The window manager (platform/user) knows and
// installs it; window DCs (platform/gdi) and Present (platform/d3d9) ask it where their drawing
// lands, so neither needs the window manager itself.
#pragma once

#include <vector>

#include <windows.h>

namespace tw::display {

struct WindowGeometry {
  RECT window;  // outer rectangle on the screen
  RECT client;  // client area on the screen
  bool visible;
};

class WindowLayout {
 public:
  virtual ~WindowLayout() = default;
  // False for a handle that is not a live window.
  virtual bool Geometry(HWND hwnd, WindowGeometry* out) const = 0;
  // The parts of the screen where drawing into hwnd's client area shows: the client rectangle less
  // any cover, in screen coordinates; empty when the window is hidden. A null hwnd means the whole
  // screen.
  virtual std::vector<RECT> VisibleClientRects(HWND hwnd) const = 0;
};

// The layout in force (null: no window manager, so no windows).
void SetWindowLayout(const WindowLayout* layout);

bool GetGeometry(HWND hwnd, WindowGeometry* out);
std::vector<RECT> VisibleClientRects(HWND hwnd);

}  // namespace tw::display
