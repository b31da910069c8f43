// WindowClass: a registered class (RegisterClassEx) and the table of classes. Class names compare
// case-insensitively (ASCII), as the platform's do. A class with CS_CLASSDC owns one display DC,
// made on first use and deleted with the class.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

namespace tw::user {

struct WindowClass {
  std::u16string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool unicode = true;  // registered with the W form
  ATOM atom = 0;
  int windows = 0;      // live windows of the class
  HDC classDc = nullptr;
};

class ClassTable {
 public:
  // The process's classes, user::State().classes.
  static ClassTable& Instance();

  // Null when a class of that name is already registered for the instance.
  WindowClass* Add(WindowClass cls);
  // Finds by name, or by atom when `name` holds MAKEINTATOM's form (a value below 0x10000).
  WindowClass* Find(const char16_t* name, HINSTANCE instance);
  // False when the class does not exist or still has windows.
  bool Remove(const char16_t* name, HINSTANCE instance);
  // Forgets every class, deleting their DCs; atoms start again from the first.
  void Reset();

 private:
  std::vector<std::unique_ptr<WindowClass>> classes_;
  ATOM nextAtom_ = 0xC000;
};

// Whether a class-name pointer is really an atom (MAKEINTATOM).
inline bool IsAtom(const void* name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

}  // namespace tw::user
