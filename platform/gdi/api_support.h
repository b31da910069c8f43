// Helpers for the exported GDI functions: handle look-ups that note a bad handle in the trace.
#pragma once

#include <string>
#include <string_view>

#include "gdi/dc.h"
#include "gdi/handle_table.h"
#include "runtime/codepage.h"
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

// A counted text argument of a W entry point, or of an A one decoded from the ANSI code page: the
// body behind both checks and traces it once. `null` and `count` are what the program passed (the
// count in code units or bytes); `text` is the characters the call works on.
struct TextArg {
  bool null;
  int count;
  std::u16string_view text;

  // The text as the trace quotes it (UTF-8), the same for both forms.
  std::string Traced() const { return trace::Wide(text.empty() ? u"" : text.data(), static_cast<int>(text.size())); }
};

inline TextArg WideArg(const char16_t* text, int count) {
  return {!text, count, text && count > 0 ? std::u16string_view(text, static_cast<size_t>(count)) : std::u16string_view()};
}

// Decodes an A entry point's text; the result backs the TextArg made from it.
inline std::u16string DecodeAnsi(const char* text, int count) {
  return text && count > 0 ? codepage::ToUtf16(text, count) : std::u16string();
}

}  // namespace tw::gdi
