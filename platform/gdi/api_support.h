// Helpers for the exported GDI functions: handle look-ups that note a bad handle in the trace.
#pragma once

#include <string>

#include "gdi/dc.h"
#include "gdi/handle_table.h"
#include "runtime/trace.h"

namespace tw::gdi {

inline Dc* LookUpDc(HDC handle, trace::Call& call) {
  Dc* dc = HandleTable::Instance().FindAs<Dc>(handle, ObjectKind::Dc);
  if (!dc) call.Out(handle ? "invalid HDC" : "null HDC");
  return dc;
}

template <typename T>
T* LookUp(const void* handle, ObjectKind kind, trace::Call& call, const char* what) {
  T* object = HandleTable::Instance().FindAs<T>(handle, kind);
  if (!object) call.Out(std::string(handle ? "invalid " : "null ") + what);
  return object;
}

inline std::string ColorText(COLORREF c) { return trace::Hex(c); }

}  // namespace tw::gdi
