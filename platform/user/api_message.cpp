// Exported: the message loop (GetMessage, PeekMessage, TranslateMessage, DispatchMessage), posting,
// sending and the default window procedure.
#include <windows.h>

#include "runtime/allocation.h"
#include "user/api_format.h"
#include "user/def_window_proc.h"
#include "user/message_names.h"
#include "user/window_manager.h"

namespace {

using tw::user::WindowManager;

WindowManager& Wm() { return WindowManager::Instance(); }

std::string MessageText(const MSG& m) {
  return tw::user::MessageName(m.message) + " " + tw::trace::Name(m.hwnd) + " " +
         tw::user::FormatWParam(m.message, m.wParam) + " " + tw::user::FormatLParam(m.message, m.lParam);
}

// Formatting builds strings, so it is skipped when the call isn't being written to the trace.
void TraceMessage(tw::trace::Call& call, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!call.Writes()) return;
  call.Arg(hwnd).Arg(tw::user::MessageName(message)).Arg(tw::user::FormatWParam(message, wParam)).Arg(
      tw::user::FormatLParam(message, lParam));
}

// Shared body of GetMessageW and GetMessageA, which differ only in the name traced. It has three
// outcomes: TRUE, FALSE, and -1 for a null message pointer or an unknown window. Since -1 is
// nonzero, a caller that tests only for nonzero takes the error for a message.
BOOL Get(const char* name, LPMSG message, HWND hwnd, UINT min, UINT max) {
  tw::trace::Call call(name);
  call.Arg(message ? "MSG*" : "NULL").Arg(hwnd).Arg(int64_t(min)).Arg(int64_t(max));
  if (!message) return call.Result(BOOL(-1));
  if (hwnd && !Wm().Find(hwnd)) {
    SetLastError(tw::user::kErrorInvalidWindowHandle);
    return call.Result(BOOL(-1));
  }
  BOOL result = Wm().Get(message, hwnd, min, max) ? TRUE : FALSE;
  if (call.Writes()) call.Out(MessageText(*message));
  return call.Result(result);
}

BOOL Peek(const char* name, LPMSG message, HWND hwnd, UINT min, UINT max, UINT flags) {
  tw::trace::Call call(name);
  call.Arg(message ? "MSG*" : "NULL").Arg(hwnd).Arg(int64_t(min)).Arg(int64_t(max)).Arg(tw::trace::Hex(flags));
  if (!message) return call.Result(FALSE);
  // Only the PM_REMOVE bit reaches the manager; the other flags appear in the trace alone. Without
  // that bit the message stays queued, so a later peek can return it again.
  bool found = Wm().Peek(message, hwnd, min, max, (flags & PM_REMOVE) != 0);
  if (found && call.Writes()) call.Out(MessageText(*message));
  return call.Result(found ? TRUE : FALSE);
}

LRESULT Dispatch(const char* name, const MSG* message) {
  tw::trace::Call call(name);
  if (!message) {
    call.Arg("NULL");
    return call.Result(LRESULT(0));
  }
  if (call.Writes()) call.Arg(tw::user::MessageName(message->message)).Arg(message->hwnd);
  // A message without a window, such as one Post accepted with a null hwnd, has no procedure to
  // run, and a window can be destroyed between posting and dispatch. Both cases end here with 0,
  // and no error code is set.
  if (!message->hwnd || !Wm().Find(message->hwnd)) return call.Result(LRESULT(0));
  return call.Result(Wm().Send(message->hwnd, message->message, message->wParam, message->lParam));
}

BOOL Post(const char* name, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  tw::trace::Call call(name);
  TraceMessage(call, hwnd, message, wParam, lParam);
  if (hwnd && !Wm().Find(hwnd)) {
    SetLastError(tw::user::kErrorInvalidWindowHandle);
    return call.Result(FALSE);
  }
  Wm().Post(hwnd, message, wParam, lParam);
  return call.Result(TRUE);
}

LRESULT SendTo(const char* name, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  tw::trace::Call call(name);
  TraceMessage(call, hwnd, message, wParam, lParam);
  // Unlike Post, this makes no exception for a null hwnd: a send needs a procedure to answer it,
  // so the handle must be found first.
  if (!Wm().Find(hwnd)) {
    SetLastError(tw::user::kErrorInvalidWindowHandle);
    return call.Result(LRESULT(0));
  }
  return call.Result(Wm().Send(hwnd, message, wParam, lParam));
}

// Runs the untraced default procedure inside the out-of-memory guard, with 0 as the result for
// that case. `unicode` tells DefaultProcedure how to read and write the text that message
// parameters point to.
LRESULT Default(const char* name, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool unicode) {
  tw::trace::Call call(name);
  TraceMessage(call, hwnd, message, wParam, lParam);
  return tw::allocation::OrOutOfMemory(call, LRESULT(0), [&] {
    return call.Result(tw::user::DefaultProcedure(hwnd, message, wParam, lParam, unicode));
  });
}

// The character a key makes with no shift state, or 0.
WPARAM CharacterFor(WPARAM key) {
  // Virtual-key codes of letters and digits equal their upper-case ASCII codes, so a letter only
  // needs shifting to lower case: 0x51 ('Q') becomes 0x71 ('q').
  if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
  if (key >= '0' && key <= '9') return key;
  switch (key) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    case VK_TAB: return '\t';
    default: return 0;
  }
}

}  // namespace

BOOL WINAPI GetMessageW(LPMSG message, HWND hwnd, UINT min, UINT max) {
  return Get("GetMessageW", message, hwnd, min, max);
}
BOOL WINAPI GetMessageA(LPMSG message, HWND hwnd, UINT min, UINT max) {
  return Get("GetMessageA", message, hwnd, min, max);
}
BOOL WINAPI PeekMessageW(LPMSG message, HWND hwnd, UINT min, UINT max, UINT flags) {
  return Peek("PeekMessageW", message, hwnd, min, max, flags);
}
BOOL WINAPI PeekMessageA(LPMSG message, HWND hwnd, UINT min, UINT max, UINT flags) {
  return Peek("PeekMessageA", message, hwnd, min, max, flags);
}

// Leaves the key message as it is and posts the character as a separate message, so the program
// meets it on a later retrieval. The return value says whether this was a key message, not whether
// a character was made: F1 going down gives TRUE with nothing posted.
BOOL WINAPI TranslateMessage(const MSG* message) {
  tw::trace::Call call("TranslateMessage");
  if (call.Writes()) call.Arg(message ? tw::user::MessageName(message->message) : std::string("NULL"));
  if (!message) return call.Result(FALSE);
  bool key = message->message == WM_KEYDOWN || message->message == WM_KEYUP || message->message == WM_SYSKEYDOWN ||
             message->message == WM_SYSKEYUP;
  if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) {
    // 0 doubles as "no character", so keys missing from the table post nothing. The posted message
    // keeps the key's window and lParam, and a system key yields WM_SYSCHAR, which keeps Alt
    // combinations apart from typed text.
    if (WPARAM ch = CharacterFor(message->wParam))
      Wm().Post(message->hwnd, message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, message->lParam);
  }
  return call.Result(key ? TRUE : FALSE);
}

LRESULT WINAPI DispatchMessageW(const MSG* message) { return Dispatch("DispatchMessageW", message); }
LRESULT WINAPI DispatchMessageA(const MSG* message) { return Dispatch("DispatchMessageA", message); }

void WINAPI PostQuitMessage(int exitCode) {
  tw::trace::Call call("PostQuitMessage");
  call.Arg(int64_t(exitCode));
  Wm().PostQuit(exitCode);
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Post("PostMessageW", hwnd, message, wParam, lParam);
}
BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Post("PostMessageA", hwnd, message, wParam, lParam);
}
LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendTo("SendMessageW", hwnd, message, wParam, lParam);
}
LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendTo("SendMessageA", hwnd, message, wParam, lParam);
}
LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Default("DefWindowProcW", hwnd, message, wParam, lParam, true);
}
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Default("DefWindowProcA", hwnd, message, wParam, lParam, false);
}
