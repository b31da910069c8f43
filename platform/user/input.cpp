// Host input turned into the platform's events: raw mouse and key events queued for GetMessage to
// turn into messages, exposures as invalid rectangles, the close command as a posted WM_SYSCOMMAND.
#include "user/input.h"

#include <cstring>

#include "display/screen.h"
#include "runtime/clock.h"
#include "runtime/quote.h"
#include "user/window_manager.h"

namespace tw::user::input {
namespace {

WindowManager& Wm() { return WindowManager::Instance(); }

// Set-1 keyboard scan codes of the keys a script can press.
UINT ScanCode(UINT key) {
  static const char* const kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const UINT kRowStart[] = {0x10, 0x1E, 0x2C};
  if (key >= '1' && key <= '9') return 0x02 + (key - '1');
  if (key == '0') return 0x0B;
  for (int r = 0; r < 3; ++r)
    if (const char* at = key < 0x80 ? std::strchr(kRows[r], int(key)) : nullptr; at && key)
      return kRowStart[r] + UINT(at - kRows[r]);
  if (key >= VK_F1 && key <= VK_F10) return 0x3B + (key - VK_F1);
  switch (key) {
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_SPACE: return 0x39;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    default: return 0;
  }
}

bool Capture(const std::string& path, std::string* error, bool whole) {
  Window* w = Wm().Find(MainWindow());
  if (!w) {
    if (error) *error = "capture " + Quoted(path) + ": there is no window";
    return false;
  }
  const RECT& r = whole ? w->window : w->client;
  return display::Screen::Instance().WritePng(path, {r.left, r.top, r.right, r.bottom}, error);
}

}  // namespace

HWND MainWindow() { return Wm().MainWindow(); }

void MouseMove(int x, int y) {
  Window* w = Wm().Find(MainWindow());
  if (!w) return;
  InputEvent e;
  e.kind = InputEvent::Kind::MouseMove;
  e.hwnd = w->handle;
  e.screen = {w->client.left + x, w->client.top + y};
  e.time = clock::Now();
  // Beyond the window the pointer is over the desktop: the window is told nothing.
  if (e.screen.x < w->window.left || e.screen.x >= w->window.right || e.screen.y < w->window.top ||
      e.screen.y >= w->window.bottom)
    return;
  Wm().PushInput(e);
}

void Key(UINT virtualKey) {
  HWND target = Wm().Focus() ? Wm().Focus() : MainWindow();
  if (!target) return;
  LPARAM data = 1 | (LPARAM(ScanCode(virtualKey)) << 16);
  InputEvent down;
  down.kind = InputEvent::Kind::KeyDown;
  down.hwnd = target;
  down.key = virtualKey;
  down.keyData = data;
  down.time = clock::Now();
  InputEvent up = down;
  up.kind = InputEvent::Kind::KeyUp;
  up.keyData = LPARAM(DWORD(data) | 0xC0000000u);  // previous state down, transition up
  Wm().PushInput(down);
  Wm().PushInput(up);
}

void Invalidate(const RECT* rect) {
  if (HWND h = MainWindow()) Wm().Invalidate(h, rect, true);
}

void Cover(const RECT& rect) {
  if (HWND h = MainWindow()) Wm().Cover(h, rect);
}

void Uncover() {
  if (HWND h = MainWindow()) Wm().Uncover(h);
}

void Resize(int outerWidth, int outerHeight) {
  if (HWND h = MainWindow()) Wm().SetPosition(h, 0, 0, outerWidth, outerHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Close() {
  if (HWND h = MainWindow()) Wm().Post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool CaptureClient(const std::string& path, std::string* error) { return Capture(path, error, false); }
bool CaptureWindow(const std::string& path, std::string* error) { return Capture(path, error, true); }

}  // namespace tw::user::input
