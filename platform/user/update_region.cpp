/*
 * Keeps the region a list of disjoint rectangles by cutting overlaps away whenever one is added or
 * removed; losing the last rectangle also ends any erase request.
 */
#include "user/update_region.h"

#include "user/rect_math.h"

namespace tw::user {

void UpdateRegion::Add(const RECT& rect, bool erase) {
  if (tw::user::Empty(rect)) return;
  erase_ = erase_ || erase;
  // What the region already holds inside `rect` gives way to it; `rect` less the rest is added.
  std::erase_if(rects_, [&](const RECT& r) { return Contains(rect, r); });
  std::vector<RECT> pieces = {rect};
  // Adding {0, 0, 10, 100} to a region of {0, 0, 100, 10} leaves the one piece {0, 10, 10, 100}.
  for (const RECT& r : rects_) {
    std::vector<RECT> left;
    for (const RECT& p : pieces) Subtract(p, r, [&](const RECT& band) { left.push_back(band); });
    pieces = std::move(left);
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void UpdateRegion::Remove(const RECT& rect) {
  std::vector<RECT> kept;
  for (const RECT& r : rects_) Subtract(r, rect, [&](const RECT& band) { kept.push_back(band); });
  rects_ = std::move(kept);
  // Clear also resets the erase flags, which must not carry over to a later, unrelated
  // invalidation.
  if (rects_.empty()) Clear();
}

void UpdateRegion::Clear() {
  rects_.clear();
  erase_ = false;
  owed_ = false;
}

void UpdateRegion::ClipTo(const RECT& client) {
  std::vector<RECT> kept;
  for (const RECT& r : rects_) {
    RECT part = Intersect(r, client);
    if (!tw::user::Empty(part)) kept.push_back(part);
  }
  rects_ = std::move(kept);
  if (rects_.empty()) Clear();
}

RECT UpdateRegion::Bounds() const {
  RECT b = {0, 0, 0, 0};
  for (const RECT& r : rects_) b = Union(b, r);
  return b;
}

}  // namespace tw::user
