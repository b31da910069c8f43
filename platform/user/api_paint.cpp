// Exported: painting (BeginPaint, EndPaint, InvalidateRect, ValidateRect, GetUpdateRect) and
// window DCs (GetDC, ReleaseDC).
#include <windows.h>

#include "user/api_format.h"
#include "user/window_manager.h"

namespace {
using tw::user::WindowManager;
WindowManager& Wm() { return WindowManager::Instance(); }
}  // namespace

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  tw::trace::Call call("BeginPaint");
  call.Arg(hwnd).Arg(paint ? "PAINTSTRUCT*" : "NULL");
  // Both checks come first because the manager fills *paint and the trace reads it back
  // afterwards.
  if (!paint || !Wm().Find(hwnd)) return call.Result(static_cast<HDC>(nullptr));
  HDC dc = Wm().BeginPaint(hwnd, paint);
  if (call.Writes()) call.Out("rcPaint=" + tw::user::RectArg(&paint->rcPaint) + " fErase=" + std::to_string(paint->fErase));
  return call.Result(dc);
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  tw::trace::Call call("EndPaint");
  call.Arg(hwnd).Arg(paint ? "PAINTSTRUCT*" : "NULL");
  if (!paint) return call.Result(FALSE);
  return call.Result(Wm().EndPaint(hwnd, paint) ? TRUE : FALSE);
}

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  tw::trace::Call call("InvalidateRect");
  if (call.Writes()) call.Arg(hwnd).Arg(tw::user::RectArg(rect)).Arg(int64_t(erase));
  // A null hwnd is passed on: the manager takes it as every window, which ValidateRect also relies
  // on.
  if (hwnd && !Wm().Find(hwnd)) return call.Result(FALSE);
  Wm().Invalidate(hwnd, rect, erase != FALSE);
  return call.Result(TRUE);
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
  tw::trace::Call call("ValidateRect");
  if (call.Writes()) call.Arg(hwnd).Arg(tw::user::RectArg(rect));
  if (!hwnd) {
    // No window: every window is invalidated and its frame and background redrawn, as documented.
    Wm().Invalidate(nullptr, nullptr, true);
    // Runs after the invalidation, so each window already has its area marked when it is painted.
    for (HWND h : Wm().Windows()) Wm().PaintNow(h, true);
    return call.Result(TRUE);
  }
  if (!Wm().Find(hwnd)) return call.Result(FALSE);
  Wm().Validate(hwnd, rect);
  return call.Result(TRUE);
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  tw::trace::Call call("GetUpdateRect");
  call.Arg(hwnd).Arg(int64_t(erase));
  tw::user::Window* w = Wm().Find(hwnd);
  if (!w) return call.Result(FALSE);
  // Taken before PaintNow, so the return value tells whether an update area existed on entry, even
  // if painting changes it.
  bool any = !w->update.Empty();
  // Erasing happens only on request and only if the update area still needs it; asking for the
  // rectangle alone draws nothing.
  if (any && erase && w->update.NeedsErase()) Wm().PaintNow(hwnd, false);
  if (rect) {
    *rect = any ? w->update.Bounds() : RECT{0, 0, 0, 0};
    if (call.Writes()) call.Out(tw::user::RectArg(rect));
  }
  return call.Result(any ? TRUE : FALSE);
}

HDC WINAPI GetDC(HWND hwnd) {
  tw::trace::Call call("GetDC");
  call.Arg(hwnd);
  // A null hwnd and the desktop bypass the lookup, and GetDc decides what they mean; another
  // handle must belong to a known window.
  if (hwnd && hwnd != Wm().Desktop() && !Wm().Find(hwnd)) return call.Result(static_cast<HDC>(nullptr));
  return call.Result(Wm().GetDc(hwnd));
}

int WINAPI ReleaseDC(HWND hwnd, HDC dc) {
  tw::trace::Call call("ReleaseDC");
  call.Arg(hwnd).Arg(dc);
  return call.Result(Wm().ReleaseDc(hwnd, dc));
}
