// Exported: window creation and destruction, showing, position and size, rectangles, titles.
#include <windows.h>

#include "display/screen.h"
#include "runtime/allocation.h"
#include "runtime/codepage.h"
#include "runtime/faults.h"
#include "user/api_format.h"
#include "user/rect_math.h"
#include "user/window_manager.h"

namespace {

using tw::user::Window;
using tw::user::WindowManager;

WindowManager& Wm() { return WindowManager::Instance(); }

// Gathers the parameters both CreateWindowEx forms share. Title, class and the ansi flag are left
// for later: the exported functions convert the title and mark ANSI callers, and CreateWindowBody
// resolves the class.
tw::user::CreateArgs Args(DWORD exStyle, const void* className, const void* windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  tw::user::CreateArgs args;
  args.exStyle = exStyle;
  args.style = style;
  args.x = x;
  args.y = y;
  args.width = width;
  args.height = height;
  args.parent = parent;
  args.menu = menu;
  args.instance = instance;
  args.param = param;
  args.className = className;
  args.windowName = windowName;
  return args;
}

// The body behind CreateWindowExW and CreateWindowExA: `args` holds the title in UTF-16 and the names as
// the program passed them; `className` is the class name in UTF-16, or the class atom.
HWND CreateWindowBody(const char* name, tw::user::CreateArgs args, const char16_t* className) {
  // The order of steps matters: trace the arguments, allow an injected failure, resolve the class,
  // check the parent, then create. A failed creation thus still shows its arguments in the trace,
  // and the manager isn't asked for a window until the checks have passed.
  tw::trace::Call call(name);
  if (call.Writes()) {
    call.Arg(tw::trace::Hex(args.exStyle))
        .Arg(tw::user::IsAtom(className) ? tw::trace::Hex(reinterpret_cast<uintptr_t>(className))
                                         : tw::trace::Wide(className))
        .Arg(args.windowName ? tw::trace::Wide(args.title.c_str()) : std::string("NULL"))
        .Arg(tw::trace::Hex(args.style));
    call.Arg(int64_t(args.x)).Arg(int64_t(args.y)).Arg(int64_t(args.width)).Arg(int64_t(args.height));
    call.Arg(args.parent).Arg(args.menu).Arg(args.instance).Arg(args.param);
  }
  if (tw::faults::ShouldFail(name)) return call.Result(static_cast<HWND>(nullptr));
  args.cls = tw::user::ClassTable::Instance().Find(className, args.instance);
  if (!args.cls) {
    SetLastError(tw::user::kErrorCannotFindClass);
    return call.Result(static_cast<HWND>(nullptr));
  }
  if (args.parent && args.parent != Wm().Desktop() && !Wm().Find(args.parent)) {
    SetLastError(tw::user::kErrorInvalidWindowHandle);
    return call.Result(static_cast<HWND>(nullptr));
  }
  // `call` is already open here, so the guard reports through it. The guards in the exported
  // functions take a name instead, because the text conversion they cover runs before a Call
  // exists.
  return tw::allocation::OrOutOfMemory(call, static_cast<HWND>(nullptr), [&] { return call.Result(Wm().Create(args)); });
}

// Looks a handle up and records the invalid-handle error on a miss, so callers only need to return
// their failure value. IsWindow and IsWindowVisible use Find instead, since a miss there is an
// answer and not an error.
Window* Live(HWND hwnd) {
  Window* w = Wm().Find(hwnd);
  if (!w) SetLastError(tw::user::kErrorInvalidWindowHandle);
  return w;
}

}  // namespace

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return tw::allocation::OrOutOfMemory("CreateWindowExW", static_cast<HWND>(nullptr), [&] {
    tw::user::CreateArgs args =
        Args(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param);
    args.title = windowName ? std::u16string(windowName) : std::u16string();
    return CreateWindowBody("CreateWindowExW", std::move(args), className);
  });
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return tw::allocation::OrOutOfMemory("CreateWindowExA", static_cast<HWND>(nullptr), [&] {
    tw::user::CreateArgs args =
        Args(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param);
    args.title = windowName ? tw::codepage::ToUtf16(windowName, -1) : std::u16string();
    // className and windowName in args are still the caller's narrow strings, which this flag
    // records; the title is already UTF-16.
    args.ansi = true;
    // Declared outside the branch because `name` may point into it until CreateWindowBody returns.
    std::u16string wideClass;
    const char16_t* name = reinterpret_cast<const char16_t*>(className);
    if (!tw::user::IsAtom(className)) {
      wideClass = tw::codepage::ToUtf16(className, -1);
      name = wideClass.c_str();
    }
    return CreateWindowBody("CreateWindowExA", std::move(args), name);
  });
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  tw::trace::Call call("DestroyWindow");
  call.Arg(hwnd);
  if (!Live(hwnd)) return call.Result(FALSE);
  return call.Result(Wm().Destroy(hwnd) ? TRUE : FALSE);
}

BOOL WINAPI ShowWindow(HWND hwnd, int command) {
  tw::trace::Call call("ShowWindow");
  call.Arg(hwnd).Arg(int64_t(command));
  if (!Live(hwnd)) return call.Result(FALSE);
  return call.Result(Wm().Show(hwnd, command) ? TRUE : FALSE);
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  tw::trace::Call call("UpdateWindow");
  call.Arg(hwnd);
  if (!Live(hwnd)) return call.Result(FALSE);
  return call.Result(Wm().Update(hwnd) ? TRUE : FALSE);
}

BOOL WINAPI IsWindow(HWND hwnd) {
  tw::trace::Call call("IsWindow");
  call.Arg(hwnd);
  Window* w = Wm().Find(hwnd);
  // A window in the middle of destruction can still be found, but no longer counts as one. The
  // extra test on hwnd keeps a null handle from matching the desktop's.
  return call.Result((w && !w->destroying) || (hwnd && hwnd == Wm().Desktop()) ? TRUE : FALSE);
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
  tw::trace::Call call("IsWindowVisible");
  call.Arg(hwnd);
  Window* w = Wm().Find(hwnd);
  return call.Result(w && w->visible ? TRUE : FALSE);
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  tw::trace::Call call("SetWindowPos");
  call.Arg(hwnd).Arg(insertAfter).Arg(int64_t(x)).Arg(int64_t(y)).Arg(int64_t(cx)).Arg(int64_t(cy)).Arg(tw::trace::Hex(flags));
  if (!Live(hwnd)) return call.Result(FALSE);
  bool ok = Wm().SetPosition(hwnd, x, y, cx, cy, flags);
  // Runs after the move, so the window appears at its new place. SW_SHOWNA shows without
  // activating, which carries SWP_NOACTIVATE over to Show. If the show and hide flags are both
  // set, hiding comes last and wins.
  if (ok && (flags & SWP_SHOWWINDOW)) Wm().Show(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (ok && (flags & SWP_HIDEWINDOW)) Wm().Show(hwnd, SW_HIDE);
  return call.Result(ok ? TRUE : FALSE);
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  tw::trace::Call call("MoveWindow");
  call.Arg(hwnd).Arg(int64_t(x)).Arg(int64_t(y)).Arg(int64_t(width)).Arg(int64_t(height)).Arg(int64_t(repaint));
  if (!Live(hwnd)) return call.Result(FALSE);
  // Neither SWP_NOMOVE nor SWP_NOSIZE is given, so both the position and the size take effect.
  return call.Result(Wm().SetPosition(hwnd, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE) ? TRUE : FALSE);
}

namespace {

// GetWindowRect and GetClientRect: the desktop is the whole screen in both.
BOOL RectOfWindow(const char* name, HWND hwnd, LPRECT rect, bool client) {
  tw::trace::Call call(name);
  call.Arg(hwnd);
  if (!rect) {
    SetLastError(tw::user::kErrorInvalidParameter);
    return call.Result(FALSE);
  }
  // The desktop is answered from the screen size before Live is tried, so this path uses no Window
  // record.
  if (hwnd && hwnd == Wm().Desktop()) {
    const tw::display::Screen& s = tw::display::Screen::Instance();
    *rect = {0, 0, s.Width(), s.Height()};
  } else {
    // The two rectangles have different origins: `window` is in screen coordinates, while the
    // client area is relative to its own top left corner.
    Window* w = Live(hwnd);
    if (!w) return call.Result(FALSE);
    *rect = client ? w->ClientArea() : w->window;
  }
  if (call.Writes()) call.Out(tw::user::RectArg(rect));
  return call.Result(TRUE);
}

}  // namespace

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) { return RectOfWindow("GetWindowRect", hwnd, rect, false); }

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) { return RectOfWindow("GetClientRect", hwnd, rect, true); }

// `client` is kept in screen coordinates, so its corner is simply added: with the corner at (108,
// 131), client point (10, 5) becomes (118, 136). ScreenToClient subtracts the same corner. A null
// point fails with no error code set here.
BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
  tw::trace::Call call("ClientToScreen");
  call.Arg(hwnd);
  Window* w = Live(hwnd);
  if (!w || !point) return call.Result(FALSE);
  point->x += w->client.left;
  point->y += w->client.top;
  return call.Result(TRUE);
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
  tw::trace::Call call("ScreenToClient");
  call.Arg(hwnd);
  Window* w = Live(hwnd);
  if (!w || !point) return call.Result(FALSE);
  point->x -= w->client.left;
  point->y -= w->client.top;
  return call.Result(TRUE);
}

HWND WINAPI GetDesktopWindow() {
  tw::trace::Call call("GetDesktopWindow");
  return call.Result(Wm().Desktop());
}

int WINAPI GetSystemMetrics(int index) {
  tw::trace::Call call("GetSystemMetrics");
  call.Arg(int64_t(index));
  const tw::display::Screen& s = tw::display::Screen::Instance();
  // Frame thickness and caption height are fixed values. An index outside this list yields 0,
  // which a caller can't tell from a metric that is really zero.
  switch (index) {
    case SM_CXSCREEN: return call.Result(s.Width());
    case SM_CYSCREEN: return call.Result(s.Height());
    case SM_CXFRAME:
    case SM_CYFRAME: return call.Result(8);
    case SM_CYCAPTION: return call.Result(23);
    default: return call.Result(0);
  }
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  tw::trace::Call call("SetWindowTextW");
  call.Arg(hwnd).Arg(tw::trace::Wide(text));
  if (!Live(hwnd)) return call.Result(FALSE);
  // Going through WM_SETTEXT lets the window's own procedure see or change the text; the title is
  // stored when the message reaches DefaultProcedure.
  return call.Result(Wm().Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE);
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  tw::trace::Call call("SetWindowTextA");
  call.Arg(hwnd).Arg(tw::trace::Ansi(text));
  Window* w = Live(hwnd);
  if (!w) return call.Result(FALSE);
  // The message carries the text in the form of the window's procedure.
  std::u16string wide = text ? tw::codepage::ToUtf16(text, -1) : std::u16string();
  // A null text stays null in both forms, which DefaultProcedure treats as clearing the title.
  // `wide` lives until the send has returned, so the pointer holds for the whole message.
  LPARAM arg = w->unicode ? reinterpret_cast<LPARAM>(text ? wide.c_str() : nullptr) : reinterpret_cast<LPARAM>(text);
  return call.Result(Wm().Send(hwnd, WM_SETTEXT, 0, arg) ? TRUE : FALSE);
}

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
  tw::trace::Call call("GetWindowTextW");
  call.Arg(hwnd).Arg(int64_t(maxCount));
  Window* w = Live(hwnd);
  // Rejecting counts below 1 keeps maxCount - 1 from going negative in the copy below.
  if (!w || !text || maxCount <= 0) return call.Result(0);
  // One place is kept for the terminator: a 10-character title with maxCount 5 copies 4 characters
  // and returns 4. The title is read straight from the window, with no WM_GETTEXT sent.
  int n = std::min<int>(int(w->title.size()), maxCount - 1);
  std::copy_n(w->title.begin(), n, text);
  text[n] = 0;
  call.Out(tw::trace::Wide(text));
  return call.Result(n);
}
