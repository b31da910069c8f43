// Exported: RegisterClassExW/A, UnregisterClassW/A.
#include <windows.h>

#include "runtime/allocation.h"
#include "runtime/codepage.h"
#include "runtime/faults.h"
#include "user/api_format.h"
#include "user/window_class.h"

namespace {

using tw::user::ClassTable;
using tw::user::WindowClass;

// The body behind RegisterClassExW and RegisterClassExA (whose record reaches it with the class name
// in UTF-16); `recordType` names the record in the trace when its name is not shown.
ATOM RegisterBody(const char* name, const WNDCLASSEXW* record, bool unicode, const char* recordType) {
  // The same name labels the trace and is what the fault check below is asked about, so it has to
  // be the exported function's.
  tw::trace::Call call(name);
  if (call.Writes()) {
    // An atom sits in the pointer's own value, so it must not be read as a string.
    if (record && record->lpszClassName && !tw::user::IsAtom(record->lpszClassName))
      call.Arg(tw::trace::Wide(record->lpszClassName)).Arg(tw::trace::Hex(record->style));
    else
      call.Arg(record ? recordType : "NULL");
  }
  // cbSize is compared with the wide record for both entry points; RegisterClassExA translates its
  // own size beforehand.
  if (!record || record->cbSize != sizeof(WNDCLASSEXW) || !record->lpfnWndProc || !record->lpszClassName) {
    SetLastError(tw::user::kErrorInvalidParameter);
    return call.Result(ATOM(0));
  }
  if (tw::user::IsAtom(record->lpszClassName)) return call.Result(ATOM(0));
  // Copying the name and adding the class can allocate, so both run inside the allocation wrapper.
  return tw::allocation::OrOutOfMemory(call, ATOM(0), [&] {
    WindowClass cls;
    cls.name = record->lpszClassName;
    cls.style = record->style;
    cls.proc = record->lpfnWndProc;
    cls.instance = record->hInstance;
    cls.cursor = record->hCursor;
    cls.background = record->hbrBackground;
    cls.unicode = unicode;
    // Asked before Add, so an injected failure leaves the class table unchanged.
    if (tw::faults::ShouldFail(name)) return call.Result(ATOM(0));
    WindowClass* added = ClassTable::Instance().Add(std::move(cls));
    if (!added) {
      SetLastError(tw::user::kErrorClassExists);
      return call.Result(ATOM(0));
    }
    return call.Result(added->atom);
  });
}

// The body behind UnregisterClassW and UnregisterClassA: `name` is UTF-16 or a class atom.
BOOL UnregisterBody(const char* callName, const char16_t* name, HINSTANCE instance) {
  tw::trace::Call call(callName);
  if (call.Writes())
    call.Arg(tw::user::IsAtom(name) ? tw::trace::Hex(reinterpret_cast<uintptr_t>(name)) : tw::trace::Wide(name)).Arg(instance);
  ClassTable& table = ClassTable::Instance();
  // Looking the class up before Remove lets the two refusals carry different errors, unknown class
  // and class with windows, and leaves the class registered in the second case.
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
  return RegisterBody("RegisterClassExW", record, true, "WNDCLASSEXW*");
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* record) {
  // The conversion below reads the record, so a null one goes straight to RegisterBody, which
  // traces it and sets the error.
  if (!record) return RegisterBody("RegisterClassExA", nullptr, false, "WNDCLASSEXA*");
  return tw::allocation::OrOutOfMemory("RegisterClassExA", ATOM(0), [&] {
    WNDCLASSEXW wide{};
    // The size has to be translated because RegisterBody checks for the wide record. A wrong one
    // becomes 0, which fails that check and gives kErrorInvalidParameter.
    wide.cbSize = record->cbSize == sizeof(WNDCLASSEXA) ? sizeof(WNDCLASSEXW) : 0;
    wide.style = record->style;
    wide.lpfnWndProc = record->lpfnWndProc;
    wide.cbClsExtra = record->cbClsExtra;
    wide.cbWndExtra = record->cbWndExtra;
    wide.hInstance = record->hInstance;
    wide.hIcon = record->hIcon;
    wide.hCursor = record->hCursor;
    wide.hbrBackground = record->hbrBackground;
    wide.hIconSm = record->hIconSm;
    // Declared outside the if because wide.lpszClassName points into it until RegisterBody
    // returns.
    std::u16string name;
    wide.lpszClassName = reinterpret_cast<LPCWSTR>(record->lpszClassName);  // null or an atom as it is
    if (record->lpszClassName && !tw::user::IsAtom(record->lpszClassName)) {
      name = tw::codepage::ToUtf16(record->lpszClassName, -1);
      wide.lpszClassName = name.c_str();
    }
    return RegisterBody("RegisterClassExA", &wide, false, "WNDCLASSEXA*");
  });
}

BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance) { return UnregisterBody("UnregisterClassW", name, instance); }

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE instance) {
  // An atom is passed on as it is: it has no characters to convert.
  if (tw::user::IsAtom(name)) return UnregisterBody("UnregisterClassA", reinterpret_cast<const char16_t*>(name), instance);
  return tw::allocation::OrOutOfMemory("UnregisterClassA", FALSE, [&] {
    // Held in a local so that the pointer stays valid for the whole call.
    std::u16string wide = tw::codepage::ToUtf16(name, -1);
    return UnregisterBody("UnregisterClassA", wide.c_str(), instance);
  });
}
