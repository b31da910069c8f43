// What the rest of the platform asks of the window manager.
#pragma once

#include <vector>

#include <windows.h>

namespace tw::user {

struct WindowGeometry {
  RECT window;  // outer rectangle on the screen
  RECT client;  // client area on the screen
  bool visible;
};

// False for a handle that is not a live window.
bool GetGeometry(HWND hwnd, WindowGeometry* out);

// The parts of the screen where drawing into `hwnd`'s client area shows: the client rectangle less
// any cover, in screen coordinates; empty when the window is hidden. A null hwnd means the whole
// screen.
std::vector<RECT> VisibleClientRects(HWND hwnd);

// The process's module handle (what GetModuleHandle(NULL) returns), without a trace line.
HINSTANCE ModuleHandle();

}  // namespace tw::user
