// WindowManager: the windows of the process, their activation and focus, the message queue, the
// update regions and the window DCs. The exported user32 functions check their arguments and call
// it; it sends messages in the platform's order (creation, showing, moving and sizing, destruction)
// and draws the window frames into the screen (no compositor: what a window shows is what the
// screen holds).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "user/message_queue.h"
#include "user/window.h"

namespace tw::user {

// What the screen shows where another window covers a client area.
constexpr uint32_t kCoverColor = 0x00A0A0A0;

struct CreateArgs {
  DWORD exStyle = 0;
  WindowClass* cls = nullptr;
  std::u16string title;
  DWORD style = 0;
  int x = 0, y = 0, width = 0, height = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LPVOID param = nullptr;
  const void* className = nullptr;  // as the program passed it (for the CREATESTRUCT)
  const void* windowName = nullptr;
  bool ansi = false;                // created with CreateWindowExA
};

class WindowManager {
 public:
  WindowManager() = default;
  // The process's window manager, user::State().windows.
  static WindowManager& Instance();

  // Forgets every window and message; handles start again from the first.
  void Reset();

  Window* Find(HWND hwnd);
  HWND Desktop();
  HWND MainWindow();  // the earliest-created live top-level window
  std::vector<HWND> Windows();  // live windows, creation order

  // Calls the window's procedure (inside a trace callback guard) and writes the WndProc line.
  LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND Create(const CreateArgs& args);
  bool Destroy(HWND hwnd);
  bool Show(HWND hwnd, int command);  // the previous visibility
  // SetWindowPos's work for a top-level window; sizes clamped through WM_GETMINMAXINFO.
  bool SetPosition(HWND hwnd, int x, int y, int cx, int cy, UINT flags);
  void Activate(HWND hwnd);
  void Deactivate(HWND hwnd);
  void SetFocus(HWND hwnd);
  HWND Focus() const { return focus_; }
  HWND Active() const { return active_; }

  // Messages.
  void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void PostQuit(int code) { queue_.PostQuit(code); }
  // What GetMessage/PeekMessage would return now, if anything.
  bool Peek(MSG* out, HWND hwnd, UINT min, UINT max, bool remove);
  // Blocks as GetMessage does, asking the host for input while there is none. False for WM_QUIT
  // (and when no input will ever come again).
  bool Get(MSG* out, HWND hwnd, UINT min, UINT max);
  void PushInput(const InputEvent& event) { queue_.PushInput(event); }
  POINT Cursor() const { return cursor_; }

  // Painting. Rectangles in client coordinates; null for the whole client area.
  void Invalidate(HWND hwnd, const RECT* rect, bool erase);
  void Validate(HWND hwnd, const RECT* rect);
  bool Update(HWND hwnd);  // sends WM_PAINT now when the update region is not empty
  HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
  bool EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
  HDC GetDc(HWND hwnd);  // null hwnd: the screen
  int ReleaseDc(HWND hwnd, HDC dc);
  // Sends WM_NCPAINT and then, when the update region asks for it, WM_ERASEBKGND.
  void PaintNow(HWND hwnd, bool frame);

  // Covers (another window over part of the client area) and the screen.
  void Cover(HWND hwnd, const RECT& clientRect);
  void Uncover(HWND hwnd);
  std::vector<RECT> VisibleClientRects(HWND hwnd);

 private:
  HWND NewHandle();
  void Forget(HWND hwnd);
  HDC SharedDc(Window* w, bool* common);
  void FillDesktop(const RECT& screenRect);

  std::map<HWND, std::unique_ptr<Window>> windows_;
  std::vector<std::unique_ptr<Window>> graveyard_;  // freed when no message is being handled
  std::map<HDC, HWND> commonDcs_;                   // released by ReleaseDC/EndPaint
  MessageQueue queue_;
  HWND desktop_ = nullptr;
  HWND active_ = nullptr;
  HWND focus_ = nullptr;
  bool appActive_ = false;
  POINT cursor_ = {0, 0};
  uintptr_t nextHandle_ = 0x10010;
  uint64_t serial_ = 0;
  int sendDepth_ = 0;
};

}  // namespace tw::user
