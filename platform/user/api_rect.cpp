// Exported: rectangle helpers and the cursor.
#include <windows.h>

#include "user/api_format.h"
#include "user/rect_math.h"
#include "user/user_state.h"

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  tw::trace::Call call("SetRect");
  call.Arg(int64_t(left)).Arg(int64_t(top)).Arg(int64_t(right)).Arg(int64_t(bottom));
  if (!rect) return call.Result(FALSE);
  *rect = {left, top, right, bottom};
  return call.Result(TRUE);
}

BOOL WINAPI SetRectEmpty(LPRECT rect) {
  tw::trace::Call call("SetRectEmpty");
  if (!rect) return call.Result(FALSE);
  *rect = {0, 0, 0, 0};
  return call.Result(TRUE);
}

// A null pointer counts as empty, so it gives TRUE where the other helpers here return FALSE.
BOOL WINAPI IsRectEmpty(const RECT* rect) {
  tw::trace::Call call("IsRectEmpty");
  call.Arg(tw::user::RectArg(rect));
  return call.Result(!rect || tw::user::Empty(*rect) ? TRUE : FALSE);
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
  tw::trace::Call call("OffsetRect");
  call.Arg(tw::user::RectArg(rect)).Arg(int64_t(dx)).Arg(int64_t(dy));
  if (!rect) return call.Result(FALSE);
  *rect = tw::user::Offset(*rect, dx, dy);
  return call.Result(TRUE);
}

// The result is computed in full before it is stored, so dest may be the same rectangle as a or b.
// TRUE means the overlap has area: {0,0,10,10} and {10,0,20,10} only touch and give FALSE.
BOOL WINAPI IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
  tw::trace::Call call("IntersectRect");
  call.Arg(tw::user::RectArg(a)).Arg(tw::user::RectArg(b));
  if (!dest || !a || !b) return call.Result(FALSE);
  *dest = tw::user::Intersect(*a, *b);
  call.Out(tw::user::RectArg(dest));
  return call.Result(tw::user::Empty(*dest) ? FALSE : TRUE);
}

BOOL WINAPI UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
  tw::trace::Call call("UnionRect");
  call.Arg(tw::user::RectArg(a)).Arg(tw::user::RectArg(b));
  if (!dest || !a || !b) return call.Result(FALSE);
  // Held in a local so that an empty union can be stored as all zeros, with no leftover
  // coordinates for the caller to see.
  RECT u = tw::user::Union(*a, *b);
  *dest = tw::user::Empty(u) ? RECT{0, 0, 0, 0} : u;
  call.Out(tw::user::RectArg(dest));
  return call.Result(tw::user::Empty(*dest) ? FALSE : TRUE);
}

BOOL WINAPI PtInRect(const RECT* rect, POINT point) {
  tw::trace::Call call("PtInRect");
  call.Arg(tw::user::RectArg(rect)).Arg(int64_t(point.x)).Arg(int64_t(point.y));
  return call.Result(rect && tw::user::Inside(*rect, point.x, point.y) ? TRUE : FALSE);
}

namespace {
// The one cursor the platform has: the arrow.
HCURSOR Arrow() {
  tw::user::UserState& state = tw::user::State();
  // The handle is the address of a field in the shared state, so repeated calls yield the same
  // value and nothing is allocated.
  HCURSOR h = reinterpret_cast<HCURSOR>(&state.arrow);
  // The trace name is registered once; later calls skip it.
  if (!state.arrowNamed) {
    tw::trace::Register(h, "HCURSOR");
    state.arrowNamed = true;
  }
  return h;
}
}  // namespace

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  tw::trace::Call call("SetCursor");
  call.Arg(cursor);
  // `current` is a reference into the shared state, so the old value must be copied out before the
  // assignment overwrites it.
  HCURSOR& current = tw::user::State().cursor;
  HCURSOR previous = current;
  current = cursor;
  return call.Result(previous);
}

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  tw::trace::Call call("LoadCursorW");
  // Traced as a number because a system cursor name is a small integer carried in the pointer, not
  // a string to read. IDC_ARROW, for one, is 32512 (0x7F00), under the 0x10000 limit tested below.
  call.Arg(instance).Arg(tw::trace::Hex(reinterpret_cast<uintptr_t>(name)));
  // System cursors only (a null instance and an IDC_ value); all of them look like the arrow here.
  if (instance || reinterpret_cast<uintptr_t>(name) >= 0x10000) return call.Result(static_cast<HCURSOR>(nullptr));
  return call.Result(Arrow());
}
