// Exported: RegisterClassExW/A, UnregisterClassW/A.
#include <windows.h>

#include "runtime/codepage.h"
#include "runtime/faults.h"
#include "user/api_format.h"
#include "user/window_class.h"

namespace {

using tw::user::ClassTable;
using tw::user::WindowClass;

template <typename Record>
ATOM Register(const Record* record, bool unicode, tw::trace::Call& call) {
  if (!record || record->cbSize != sizeof(Record) || !record->lpfnWndProc || !record->lpszClassName) {
    SetLastError(tw::user::kErrorInvalidParameter);
    return call.Result(ATOM(0));
  }
  WindowClass cls;
  if constexpr (sizeof(*record->lpszClassName) == 2) {
    if (tw::user::IsAtom(record->lpszClassName)) return call.Result(ATOM(0));
    cls.name = record->lpszClassName;
  } else {
    if (tw::user::IsAtom(record->lpszClassName)) return call.Result(ATOM(0));
    cls.name = tw::codepage::ToUtf16(record->lpszClassName, -1);
  }
  cls.style = record->style;
  cls.proc = record->lpfnWndProc;
  cls.instance = record->hInstance;
  cls.cursor = record->hCursor;
  cls.background = record->hbrBackground;
  cls.unicode = unicode;
  if (tw::faults::ShouldFail(unicode ? "RegisterClassExW" : "RegisterClassExA")) return call.Result(ATOM(0));
  WindowClass* added = ClassTable::Instance().Add(std::move(cls));
  if (!added) {
    SetLastError(tw::user::kErrorClassExists);
    return call.Result(ATOM(0));
  }
  return call.Result(added->atom);
}

BOOL Unregister(const char16_t* name, HINSTANCE instance, tw::trace::Call& call) {
  ClassTable& table = ClassTable::Instance();
  WindowClass* cls = table.Find(name, instance);
  if (!cls) {
    SetLastError(tw::user::kErrorClassDoesNotExist);
    return call.Result(FALSE);
  }
  if (cls->windows > 0) {
    SetLastError(tw::user::kErrorClassHasWindows);
    return call.Result(FALSE);
  }
  return call.Result(table.Remove(name, instance) ? TRUE : FALSE);
}

}  // namespace

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* record) {
  tw::trace::Call call("RegisterClassExW");
  if (call.Writes()) {
    if (record && record->lpszClassName && !tw::user::IsAtom(record->lpszClassName))
      call.Arg(tw::trace::Wide(record->lpszClassName)).Arg(tw::trace::Hex(record->style));
    else
      call.Arg(record ? "WNDCLASSEXW*" : "NULL");
  }
  return Register(record, true, call);
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* record) {
  tw::trace::Call call("RegisterClassExA");
  if (call.Writes()) {
    if (record && record->lpszClassName && !tw::user::IsAtom(record->lpszClassName))
      call.Arg(tw::trace::Ansi(record->lpszClassName)).Arg(tw::trace::Hex(record->style));
    else
      call.Arg(record ? "WNDCLASSEXA*" : "NULL");
  }
  return Register(record, false, call);
}

BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance) {
  tw::trace::Call call("UnregisterClassW");
  if (call.Writes())
    call.Arg(tw::user::IsAtom(name) ? tw::trace::Hex(reinterpret_cast<uintptr_t>(name)) : tw::trace::Wide(name)).Arg(instance);
  return Unregister(name, instance, call);
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE instance) {
  tw::trace::Call call("UnregisterClassA");
  if (call.Writes())
    call.Arg(tw::user::IsAtom(name) ? tw::trace::Hex(reinterpret_cast<uintptr_t>(name)) : tw::trace::Ansi(name)).Arg(instance);
  if (tw::user::IsAtom(name)) return Unregister(reinterpret_cast<const char16_t*>(name), instance, call);
  std::u16string wide = tw::codepage::ToUtf16(name, -1);
  return Unregister(wide.c_str(), instance, call);
}
