// The display DCs that platform/user hands out for windows and the screen.
#include "gdi/display_dc.h"

#include <memory>

#include "gdi/dc.h"
#include "gdi/handle_table.h"

namespace tw::gdi {

// System ownership keeps the DC out of the live-gdi figure, both here and when Remove takes it
// away.
HDC CreateDisplayDc(HWND hwnd) {
  auto dc = std::make_unique<Dc>(Dc::Type::Display, hwnd);
  return static_cast<HDC>(HandleTable::Instance().Add(std::move(dc), "HDC", HandleTable::Ownership::System));
}

void DeleteDisplayDc(HDC handle) {
  Dc* dc = HandleTable::Instance().FindAs<Dc>(handle, ObjectKind::Dc);
  // Display and window-frame DCs are both removed here. A memory DC is left alone, and a stale
  // handle finds nothing, so a second call does nothing.
  if (dc && dc->GetType() != Dc::Type::Memory) HandleTable::Instance().Remove(handle);
}

void SetDisplayDcPaintClip(HDC handle, const std::vector<RECT>* paint) {
  Dc* dc = HandleTable::Instance().FindAs<Dc>(handle, ObjectKind::Dc);
  // Window-frame and memory DCs are passed over, so their clipping stays as it was.
  if (dc && dc->GetType() == Dc::Type::Display) dc->SetPaintClip(paint);
}

HDC CreateWindowFrameDc(HWND hwnd) {
  auto dc = std::make_unique<Dc>(Dc::Type::WindowFrame, hwnd);
  return static_cast<HDC>(HandleTable::Instance().Add(std::move(dc), "HDC", HandleTable::Ownership::System));
}

}  // namespace tw::gdi
