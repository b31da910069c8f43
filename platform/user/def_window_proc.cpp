// DefWindowProc: closing (WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE, WM_CLOSE destroys), the frame
// (WM_NCCREATE, WM_NCCALCSIZE, WM_NCHITTEST, WM_NCPAINT, WM_NCACTIVATE), the cursor, activation
// and focus, sizing (WM_WINDOWPOSCHANGING asks WM_GETMINMAXINFO, WM_WINDOWPOSCHANGED sends WM_SIZE
// and WM_MOVE), background erase with the class brush (none: nothing is painted and 0 returned),
// WM_PAINT validation through BeginPaint/EndPaint, and the window text.
#include "user/def_window_proc.h"

#include <algorithm>
#include <cstring>

#include "display/screen.h"
#include "runtime/codepage.h"
#include "user/frame_painter.h"
#include "user/rect_math.h"
#include "user/window_manager.h"

namespace tw::user {
namespace {

// A few system colours, for class brushes given as COLOR_* + 1 (COLORREF values).
COLORREF SystemColor(int index) {
  switch (index) {
    case 5: return 0x00FFFFFF;   // window
    case 15: return 0x00C8D0D4;  // button face
    case 1: return 0x00A56E3A;   // desktop
    default: return 0x00C0C0C0;
  }
}

LRESULT EraseBackground(Window* w, HDC dc) {
  HBRUSH brush = w->cls ? w->cls->background : nullptr;
  if (!brush || !dc) return 0;
  RECT client = w->ClientArea();
  uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  // A class may give a colour number plus one instead of a handle, so small values are decoded: 6
  // becomes index 5, white. The brush made for it belongs to this call and is deleted after the
  // fill; a class's own brush is left alone.
  if (value <= 31) {
    HBRUSH solid = CreateSolidBrush(SystemColor(int(value) - 1));
    FillRect(dc, &client, solid);
    DeleteObject(solid);
  } else {
    FillRect(dc, &client, brush);
  }
  return 1;
}

void SetTitle(Window* w, LPARAM text, bool unicode) {
  if (!text) {
    w->title.clear();
  } else if (unicode) {
    w->title = reinterpret_cast<const char16_t*>(text);
  } else {
    w->title = codepage::ToUtf16(reinterpret_cast<const char*>(text), -1);
  }
}

LRESULT GetText(Window* w, WPARAM size, LPARAM buffer, bool unicode) {
  // size includes the terminator, so 0 leaves no room even for that and would make size - 1 wrap
  // round to a huge value.
  if (!buffer || size == 0) return 0;
  if (unicode) {
    auto* out = reinterpret_cast<char16_t*>(buffer);
    size_t n = std::min<size_t>(w->title.size(), size - 1);
    std::copy_n(w->title.begin(), n, out);
    out[n] = 0;
    return LRESULT(n);
  }
  // For ANSI callers both the limit and the result count converted bytes, not UTF-16 units, so
  // truncation comes after the conversion.
  std::string text = codepage::FromUtf16(w->title);
  auto* out = reinterpret_cast<char*>(buffer);
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return LRESULT(n);
}

}  // namespace

LRESULT DefaultProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool unicode) {
  WindowManager& wm = WindowManager::Instance();
  Window* w = wm.Find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      if (lParam) {
        // The title was taken when the window was made; a procedure that changes the record's
        // name changes the title.
        if (unicode) {
          auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
          SetTitle(w, reinterpret_cast<LPARAM>(cs->lpszName), true);
        } else {
          auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
          SetTitle(w, reinterpret_cast<LPARAM>(cs->lpszName), false);
        }
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      if (!lParam) return 0;
      // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the proposed
      // window; otherwise it points to a bare RECT. Either way the rectangle is shrunk in place to
      // the client area.
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      FrameInsets f = InsetsFor(w->style);
      r->left += f.left;
      r->top += f.top;
      // The lower bound stops a window smaller than its frame from getting a negative client
      // width: with 8-pixel sides, 100 to 110 gives left 108 and right 108, not 102.
      r->right = std::max(r->left, r->right - f.right);
      r->bottom = std::max(r->top, r->bottom - f.bottom);
      return 0;
    }
    case WM_NCHITTEST:
      return HitTest(*w, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && w->cls && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      return FALSE;
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
    case WM_NCPAINT:
      PaintFrame(*w);
      return 0;
    case WM_NCACTIVATE:
      // Stored before painting because PaintFrame picks the caption colours from it.
      w->captionActive = wParam != 0;
      PaintFrame(*w);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) wm.SetFocus(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return EraseBackground(w, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (wm.BeginPaint(hwnd, &paint)) wm.EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_CLOSE:
      wm.Destroy(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off: 0xF063
      // still matches SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        if (!(w->cls && (w->cls->style & CS_NOCLOSE))) wm.Send(hwnd, WM_CLOSE, 0, 0);
      }
      return 0;
    // Bit 29 of lParam is set while Alt is held. The command is posted, so closing starts only
    // after this key message is done.
    case WM_SYSKEYDOWN:
      // Alt+F4 is the close command.
      if (wParam == VK_F4 && (lParam & (1 << 29))) wm.Post(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!pos || (pos->flags & SWP_NOSIZE)) return 0;
      FrameInsets f = InsetsFor(w->style);
      const display::Screen& s = display::Screen::Instance();
      MINMAXINFO mmi{};
      // Defaults offered to the window: a maximised frame hangs over the screen edge by its border
      // on each side. With an 800-pixel-wide screen and a border of 8, the width is 816 starting
      // at -8.
      mmi.ptMaxSize = {s.Width() + 2 * f.border, s.Height() + 2 * f.border};
      mmi.ptMaxPosition = {-f.border, -f.border};
      mmi.ptMinTrackSize = {f.caption ? 136 : 2 * f.border, f.top + f.bottom};
      mmi.ptMaxTrackSize = {s.Width() + 2 * f.border + 12, s.Height() + 2 * f.border + 12};
      // The procedure may rewrite mmi through the pointer, so the limits are read only after the
      // send returns.
      wm.Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
      // std::clamp requires a lower bound no greater than the upper one. Taking the larger value
      // as the upper bound keeps that true even if the window answered with a maximum below its
      // minimum; the minimum then wins.
      pos->cx = std::clamp<int>(pos->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
      pos->cy = std::clamp<int>(pos->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      UINT flags = pos->flags;
      if (!(flags & SWP_NOSIZE)) wm.Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->ClientWidth(), w->ClientHeight()));
      // The WM_SIZE handler may have destroyed the window, so the handle is looked up again before
      // `w` is used.
      if (!(flags & SWP_NOMOVE) && wm.Find(hwnd)) wm.Send(hwnd, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
      return 0;
    }
    case WM_SETTEXT:
      SetTitle(w, lParam, unicode);
      PaintFrame(*w);
      return TRUE;
    case WM_GETTEXT:
      return GetText(w, wParam, lParam, unicode);
    case WM_GETTEXTLENGTH:
      return unicode ? LRESULT(w->title.size()) : LRESULT(codepage::FromUtf16(w->title).size());
    case WM_GETMINMAXINFO:
    case WM_SHOWWINDOW:
    case WM_CREATE:
    default:
      return 0;
  }
}

}  // namespace tw::user
