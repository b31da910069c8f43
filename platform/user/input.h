// input: what a host delivers to the program's window, as the platform would: each call queues or
// sends the messages that the real event produces, in the platform's order. Coordinates are client
// coordinates of the program's main window (the first top-level window created, still alive).
#pragma once

#include <string>

#include <windows.h>

namespace tw::user::input {

HWND MainWindow();  // null when there is none

void MouseMove(int x, int y);
void Key(UINT virtualKey);       // down, character where it makes one, up
void Invalidate(const RECT* rect);  // null: the whole client area
void Cover(const RECT& rect);    // another window covers that client rectangle
void Uncover();                  // it goes away; what it covered becomes invalid
void Resize(int outerWidth, int outerHeight);
void Close();                    // the system's close command (WM_SYSCOMMAND SC_CLOSE)

// The client area (or the whole window) as the screen shows it, as an 8-bit RGB PNG.
bool CaptureClient(const std::string& path, std::string* error);
bool CaptureWindow(const std::string& path, std::string* error);

}  // namespace tw::user::input
