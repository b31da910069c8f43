// Small rectangle helpers on RECT (half-open: right and bottom are outside).
#pragma once

#include <algorithm>

#include <windows.h>

namespace tw::user {

// Inverted rectangles count as empty too, which lets Intersect detect a miss from crossed edges.
inline bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT Intersect(const RECT& a, const RECT& b) {
  RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Every miss yields the same zero rectangle, never one with crossed edges.
  return Empty(r) ? RECT{0, 0, 0, 0} : r;
}
inline RECT Union(const RECT& a, const RECT& b) {
  // An empty operand is skipped; otherwise a zero rectangle would stretch the union to the origin.
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
inline RECT Offset(RECT r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
inline bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}
// Half-open test: for {0, 0, 10, 10} the point 9, 9 is inside and 10, 10 is not.
inline bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
inline bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }

// `a` less `b`, as the up to four bands that remain (above, below, left, right of b).
template <typename Out>
void Subtract(const RECT& a, const RECT& b, Out out) {
  // Clipping b to a first keeps all bands within a. Without overlap, a is passed on whole, or
  // nothing if it is empty.
  RECT cut = Intersect(a, b);
  if (Empty(cut)) {
    if (!Empty(a)) out(a);
    return;
  }
  // The bands above and below take the full width, those at the sides only the height of the cut,
  // so none overlap. {0, 0, 10, 10} less {2, 3, 6, 7} gives {0, 0, 10, 3}, {0, 7, 10, 10}, {0, 3,
  // 2, 7} and {6, 3, 10, 7}.
  if (cut.top > a.top) out(RECT{a.left, a.top, a.right, cut.top});
  if (cut.bottom < a.bottom) out(RECT{a.left, cut.bottom, a.right, a.bottom});
  if (cut.left > a.left) out(RECT{a.left, cut.top, cut.left, cut.bottom});
  if (cut.right < a.right) out(RECT{cut.right, cut.top, a.right, cut.bottom});
}

}  // namespace tw::user
