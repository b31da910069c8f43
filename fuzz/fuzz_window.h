// The window every fuzz target draws in, made once: the screen reset to 1280 x 1024 and one
// 340 x 280 overlapped window of the class "fuzz".
#pragma once

#include <windows.h>

#include "display/screen.h"

namespace tw::fuzz {

inline LRESULT CALLBACK WindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

inline HWND Window() {
  static HWND window = [] {
    tw::display::Screen::Instance().Reset(1280, 1024);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "fuzz";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "fuzz", "fuzz", WS_OVERLAPPEDWINDOW, 0, 0, 340, 280, nullptr, nullptr, wc.hInstance,
                           nullptr);
  }();
  return window;
}

}  // namespace tw::fuzz
