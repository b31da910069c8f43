/*
 * Keeps a device context's selected objects and attributes in one State, and turns the DC into a
 * Surface to draw on. Select swaps a pointer in that State, Save and Restore copy whole States to
 * and from a stack, and Target works out the surface afresh on each call. For a memory DC that is
 * the selected bitmap; otherwise it is the screen, with an origin and clip taken from the window.
 * Drawn is meant to follow the drawing, given the same surface.
 */
#include "gdi/dc.h"

#include <algorithm>

#include "gdi/bitmap.h"
#include "gdi/brush.h"
#include "gdi/logical_font.h"
#include "gdi/handle_table.h"
#include "gdi/pen.h"
#include "gdi/stock_objects.h"
#include "display/screen.h"
#include "display/window_layout.h"

namespace tw::gdi {
namespace {

PixelRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Compares addresses only, so a null object would match an empty slot, such as a display DC's
// bitmap.
bool StateHolds(const Dc::State& s, const GdiObject* o) {
  return s.bitmap == o || s.brush == o || s.pen == o || s.font == o;
}

}  // namespace

Dc::Dc(Type type, HWND window) : GdiObject(ObjectKind::Dc), type_(type), window_(window) {
  state_.brush = static_cast<Brush*>(StockObjects::Get(WHITE_BRUSH));
  state_.pen = static_cast<Pen*>(StockObjects::Get(BLACK_PEN));
  state_.font = static_cast<LogicalFont*>(StockObjects::Get(SYSTEM_FONT));
  if (type == Type::Memory) state_.bitmap = StockObjects::DefaultBitmap();
}

GdiObject* Dc::Select(GdiObject* object) {
  GdiObject* previous = nullptr;
  switch (object->Kind()) {
    case ObjectKind::Bitmap: {
      if (type_ != Type::Memory) return nullptr;
      // A bitmap lives in one memory DC at a time (the shared default one excepted).
      if (!object->IsStock() && object != state_.bitmap) {
        // Holds also looks at the other DC's saved states, since a later Restore there could bring
        // the bitmap back into use.
        for (const Dc* other : HandleTable::Instance().Dcs())
          if (other != this && other->Holds(object)) return nullptr;
      }
      previous = state_.bitmap;
      state_.bitmap = static_cast<Bitmap*>(object);
      break;
    }
    case ObjectKind::Brush:
      previous = state_.brush;
      state_.brush = static_cast<Brush*>(object);
      break;
    case ObjectKind::Pen:
      previous = state_.pen;
      state_.pen = static_cast<Pen*>(object);
      break;
    case ObjectKind::Font:
      previous = state_.font;
      state_.font = static_cast<LogicalFont*>(object);
      break;
    case ObjectKind::Dc:
      return nullptr;
  }
  return previous;
}

bool Dc::Holds(const GdiObject* object) const {
  if (StateHolds(state_, object)) return true;
  return std::any_of(saved_.begin(), saved_.end(),
                     [object](const State& s) { return StateHolds(s, object); });
}

int Dc::Save() {
  // Copies the pointers, not the objects, so a saved state relies on its objects staying alive.
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

bool Dc::Restore(int which) {
  int depth = static_cast<int>(saved_.size());
  // With three states saved, -1 gives 3 + (-1) + 1 = 3, the newest, and -3 gives 1, the oldest.
  int target = which < 0 ? depth + which + 1 : which;  // the depth whose state comes back
  if (which == 0 || target < 1 || target > depth) return false;
  state_ = saved_[target - 1];
  // Drops the restored state and all those saved after it: restoring 2 of 3 leaves one, so the
  // next Save returns 2.
  saved_.resize(target - 1);
  return true;
}

void Dc::SetPaintClip(const std::vector<RECT>* paint) {
  if (paint)
    paintClip_ = *paint;
  else
    paintClip_.reset();
}

Surface Dc::Target(int top, int bottom) const {
  // Only the bitmap's waiting rows in [top, bottom) get written; a screen target ignores the
  // range.
  if (type_ == Type::Memory) return state_.bitmap ? state_.bitmap->MakeSurface(top, bottom) : Surface();
  return Target();
}

Surface Dc::Target() const {
  if (type_ == Type::Memory) return state_.bitmap ? state_.bitmap->MakeSurface() : Surface();

  display::Screen& screen = display::Screen::Instance();
  if (screen.Width() <= 0 || screen.Height() <= 0) return Surface();
  Surface surface(screen.Pixels(), screen.Width(), screen.Width(), screen.Height());
  // Also the mark by which Drawn recognises a screen surface; without it Touch would not be
  // called.
  surface.SetKeepsAlpha(false);

  std::vector<PixelRect> visible;
  if (type_ == Type::WindowFrame) {
    display::WindowGeometry g{};
    if (!display::GetGeometry(window_, &g) || !g.visible) {
      // The surface stays valid but gets an empty clip when the window has no geometry or is
      // hidden.
      surface.SetClip({});
      return surface;
    }
    surface.SetOrigin(g.window.left, g.window.top);
    visible.push_back(FromRect(g.window));
  } else {
    if (window_) {
      display::WindowGeometry g{};
      if (!display::GetGeometry(window_, &g)) {
        surface.SetClip({});
        return surface;
      }
      surface.SetOrigin(g.client.left, g.client.top);
    }
    for (const RECT& r : display::VisibleClientRects(window_)) visible.push_back(FromRect(r));
  }
  surface.SetClip(visible);
  // Applied after SetClip because it narrows the visible area already set.
  if (paintClip_) {
    std::vector<PixelRect> paint;
    for (const RECT& r : *paintClip_) paint.push_back(FromRect(r));
    surface.IntersectClip(paint);
  }
  return surface;
}

void Dc::Drawn(const Surface& target) {
  if (!target.KeepsAlpha()) display::Screen::Instance().Touch();
}

}  // namespace tw::gdi
