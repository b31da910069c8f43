/*
 * Turns a message number and its two parameters into text that stays the same between runs, so
 * that traces can be compared. The name comes from a table of cases built by a macro, with numeric
 * forms for what the table lacks. The parameter formatters switch on the message, because only the
 * message tells whether a value is a handle, a pointer to a record or a plain number. No function
 * here keeps state or reads through a pointer it is given.
 */
#include "user/message_names.h"

#include "runtime/trace.h"

namespace tw::user {

// Each NAME entry expands to a case that returns its own identifier as text, so a new message
// needs one more entry; a repeated one fails to compile as a duplicate case.
std::string MessageName(UINT message) {
  switch (message) {
#define NAME(m) \
  case m:       \
    return #m;
    NAME(WM_NULL) NAME(WM_CREATE) NAME(WM_DESTROY) NAME(WM_MOVE) NAME(WM_SIZE) NAME(WM_ACTIVATE)
    NAME(WM_SETFOCUS) NAME(WM_KILLFOCUS) NAME(WM_ENABLE) NAME(WM_SETTEXT) NAME(WM_GETTEXT)
    NAME(WM_GETTEXTLENGTH) NAME(WM_PAINT) NAME(WM_CLOSE) NAME(WM_QUIT) NAME(WM_ERASEBKGND)
    NAME(WM_SHOWWINDOW) NAME(WM_ACTIVATEAPP) NAME(WM_SETCURSOR) NAME(WM_MOUSEACTIVATE)
    NAME(WM_GETMINMAXINFO) NAME(WM_WINDOWPOSCHANGING) NAME(WM_WINDOWPOSCHANGED) NAME(WM_GETICON)
    NAME(WM_NCCREATE) NAME(WM_NCDESTROY) NAME(WM_NCCALCSIZE) NAME(WM_NCHITTEST) NAME(WM_NCPAINT)
    NAME(WM_NCACTIVATE) NAME(WM_NCMOUSEMOVE) NAME(WM_NCLBUTTONDOWN) NAME(WM_KEYDOWN) NAME(WM_KEYUP)
    NAME(WM_CHAR) NAME(WM_SYSKEYDOWN) NAME(WM_SYSKEYUP) NAME(WM_SYSCHAR) NAME(WM_SYSCOMMAND)
    NAME(WM_TIMER) NAME(WM_MOUSEMOVE) NAME(WM_LBUTTONDOWN) NAME(WM_LBUTTONUP) NAME(WM_RBUTTONDOWN)
    NAME(WM_RBUTTONUP) NAME(WM_MOUSEWHEEL) NAME(WM_SIZING) NAME(WM_CAPTURECHANGED) NAME(WM_MOVING)
    NAME(WM_ENTERSIZEMOVE) NAME(WM_EXITSIZEMOVE) NAME(WM_IME_SETCONTEXT) NAME(WM_IME_NOTIFY)
    NAME(WM_NCMOUSELEAVE) NAME(WM_MOUSELEAVE)
#undef NAME
    default:
      break;
  }
  // WM_USER is 0x0400, so 0x0405 gives "WM_USER+5"; from 0x8000 on, the number is written in hex.
  if (message >= WM_USER && message < 0x8000) return "WM_USER+" + std::to_string(message - WM_USER);
  return trace::Hex(message);
}

std::string FormatWParam(UINT message, WPARAM wParam) {
  switch (message) {
    // Here wParam is a device context, while in the next group it is a window; both are handles
    // and are shown by their registered names.
    case WM_ERASEBKGND:
      return trace::Name(reinterpret_cast<const void*>(wParam));
    case WM_SETCURSOR:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return trace::Name(reinterpret_cast<const void*>(wParam));
    default:
      return trace::Hex(wParam);
  }
}

std::string FormatLParam(UINT message, LPARAM lParam) {
  // Tested ahead of the switch so that a null pointer shows as zero and not as a record that is
  // not there.
  if (lParam == 0) return "0x0";
  switch (message) {
    case WM_CREATE:
    case WM_NCCREATE:
      return "CREATESTRUCT*";
    case WM_GETMINMAXINFO:
      return "MINMAXINFO*";
    case WM_NCCALCSIZE:
      return "NCCALCSIZE*";
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
      return "WINDOWPOS*";
    case WM_SETTEXT:
    case WM_GETTEXT:
      return "TEXT*";
    case WM_ACTIVATE:
      return trace::Name(reinterpret_cast<const void*>(lParam));
    default:
      return trace::Hex(static_cast<uint64_t>(lParam));
  }
}

}  // namespace tw::user
