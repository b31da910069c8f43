#include "user/update_region.h"

#include "user/rect_math.h"

namespace tw::user {

void UpdateRegion::Add(const RECT& rect, bool erase) {
  if (tw::user::Empty(rect)) return;
  bounds_ = Union(bounds_, rect);
  erase_ = erase_ || erase;
}

void UpdateRegion::Remove(const RECT& r) {
  if (Empty()) return;
  RECT& b = bounds_;
  if (Contains(r, b)) {
    Clear();
    return;
  }
  bool spansX = r.left <= b.left && r.right >= b.right;
  bool spansY = r.top <= b.top && r.bottom >= b.bottom;
  if (spansX && r.top <= b.top && r.bottom > b.top) b.top = r.bottom;
  else if (spansX && r.bottom >= b.bottom && r.top < b.bottom) b.bottom = r.top;
  else if (spansY && r.left <= b.left && r.right > b.left) b.left = r.right;
  else if (spansY && r.right >= b.right && r.left < b.right) b.right = r.left;
  if (Empty()) Clear();
}

void UpdateRegion::Clear() {
  bounds_ = {0, 0, 0, 0};
  erase_ = false;
  owed_ = false;
}

void UpdateRegion::ClipTo(const RECT& client) {
  bounds_ = Intersect(bounds_, client);
  if (Empty()) Clear();
}

bool UpdateRegion::Empty() const { return tw::user::Empty(bounds_); }

}  // namespace tw::user
