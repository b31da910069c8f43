/*
 * Keeps the registered window classes behind owned pointers, so the WindowClass addresses that
 * windows hold stay valid while the vector grows. Adding, finding and removing share one match
 * rule, by atom or by name. The count of windows, kept by the window manager, decides whether a
 * class may go.
 */
#include "user/window_class.h"

#include "gdi/display_dc.h"
#include "user/user_state.h"

namespace tw::user {
namespace {

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool SameName(const std::u16string& a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.size(); ++i)
    if (!b[i] || Lower(a[i]) != Lower(b[i])) return false;
  // Rejects a longer b: "edit" against "editor" passes the loop and stops here at 'o'.
  return b[i] == 0;
}

bool Matches(const WindowClass& c, const char16_t* name, HINSTANCE instance) {
  // Instances are not compared: the process has one module, and GetModuleHandle(NULL) is it.
  (void)instance;
  if (IsAtom(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
  return SameName(c.name, name);
}

}  // namespace

ClassTable& ClassTable::Instance() { return State().classes; }

WindowClass* ClassTable::Add(WindowClass cls) {
  if (Find(cls.name.c_str(), cls.instance)) return nullptr;
  // Atoms start at 0xC000, under IsAtom's limit of 0x10000.
  cls.atom = nextAtom_++;
  classes_.push_back(std::make_unique<WindowClass>(std::move(cls)));
  return classes_.back().get();
}

WindowClass* ClassTable::Find(const char16_t* name, HINSTANCE instance) {
  if (!name) return nullptr;
  for (auto& c : classes_)
    if (Matches(*c, name, instance)) return c.get();
  return nullptr;
}

bool ClassTable::Remove(const char16_t* name, HINSTANCE instance) {
  if (!name) return false;
  for (auto it = classes_.begin(); it != classes_.end(); ++it) {
    if (!Matches(**it, name, instance)) continue;
    // Live windows still point at this record.
    if ((*it)->windows > 0) return false;
    if ((*it)->classDc) gdi::DeleteDisplayDc((*it)->classDc);
    classes_.erase(it);
    return true;
  }
  return false;
}

void ClassTable::Reset() {
  for (auto& c : classes_)
    if (c->classDc) gdi::DeleteDisplayDc(c->classDc);
  classes_.clear();
  nextAtom_ = 0xC000;
}

}  // namespace tw::user
