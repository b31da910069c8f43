/*
 * Draws outlined and filled ellipses and rectangles as solid fills, leaving the final clipping to
 * Surface::Fill. Both put the box's corners in order first. Ellipse goes row by row and asks Span
 * for the outer ellipse and for the one shrunk by the pen width, while Rectangle fills the inside
 * and then lays four strips round it.
 */
#include "gdi/shapes.h"

#include <algorithm>
#include <cmath>

#include "gdi/brush.h"
#include "gdi/color.h"
#include "gdi/pen.h"

namespace tw::gdi {
namespace {

// The columns [first, last) of row y whose pixel centres lie inside the ellipse with centre (cx, cy)
// and half axes a, b; empty when the row misses it.
bool Span(double cx, double cy, double a, double b, int y, int* first, int* last) {
  // A pen wider than a half axis shrinks the inner ellipse to nothing, which also must not reach
  // the division below.
  if (a <= 0 || b <= 0) return false;
  double dy = (y + 0.5 - cy) / b;
  if (dy * dy > 1.0) return false;
  // For a box from 0 to 4, row 0 has dy = -0.75 and half about 1.32, so first is ceil(0.18) = 1
  // and last is floor(2.82) + 1 = 3: columns 1 and 2.
  double half = a * std::sqrt(1.0 - dy * dy);
  *first = static_cast<int>(std::ceil(cx - half - 0.5));
  *last = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
  return *last > *first;
}

PixelRect Normalized(PixelRect r) {
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  return r;
}

}  // namespace

void Shapes::Ellipse(Surface& surface, PixelRect box, const Pen& pen, const Brush& brush) {
  box = Normalized(box);
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  const double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
  const int w = pen.Draws() ? pen.PixelWidth() : 0;
  const uint32_t penPixel = PixelFromColorRef(pen.Color());
  const uint32_t brushPixel = PixelFromColorRef(brush.Color());
  // Only the rows that can show are walked.
  int rowFirst = box.bottom, rowLast = box.top;
  // Clip rectangles are in device coordinates, so the origin is taken off to compare them with the
  // box. With an empty clip rowFirst stays at the bottom and rowLast at the top, and the loop does
  // not run.
  for (const PixelRect& c : surface.Clip()) {
    rowFirst = std::min(rowFirst, std::max(box.top, c.top - surface.OriginY()));
    rowLast = std::max(rowLast, std::min(box.bottom, c.bottom - surface.OriginY()));
  }
  for (int y = rowFirst; y < rowLast; ++y) {
    int first, last;
    if (!Span(cx, cy, a, b, y, &first, &last)) continue;
    int innerFirst = 0, innerLast = 0;
    bool inner = Span(cx, cy, a - w, b - w, y, &innerFirst, &innerLast);
    // Without an inside the first pen fill becomes empty and the second covers the whole row from
    // first to last.
    if (!inner) innerFirst = innerLast = first;
    if (w > 0) {
      surface.Fill({first, y, innerFirst, y + 1}, penPixel);
      surface.Fill({innerLast > innerFirst ? innerLast : first, y, last, y + 1}, penPixel);
    }
    if (brush.Paints() && inner) surface.Fill({innerFirst, y, innerLast, y + 1}, brushPixel);
  }
}

void Shapes::Rectangle(Surface& surface, PixelRect box, const Pen& pen, const Brush& brush) {
  box = Normalized(box);
  // The pen takes at most half of each side, rounded up. A box 5 wide and 3 high with a pen of 4
  // gets min(4, 3, 2) = 2, which leaves no inside.
  const int w = pen.Draws() ? std::min({pen.PixelWidth(), (box.right - box.left + 1) / 2,
                                        (box.bottom - box.top + 1) / 2})
                            : 0;
  PixelRect inside{box.left + w, box.top + w, box.right - w, box.bottom - w};
  if (brush.Paints() && !inside.Empty()) surface.Fill(inside, PixelFromColorRef(brush.Color()));
  if (w == 0) return;
  const uint32_t p = PixelFromColorRef(pen.Color());
  surface.Fill({box.left, box.top, box.right, box.top + w}, p);
  surface.Fill({box.left, box.bottom - w, box.right, box.bottom}, p);
  surface.Fill({box.left, box.top + w, box.left + w, box.bottom - w}, p);
  surface.Fill({box.right - w, box.top + w, box.right, box.bottom - w}, p);
}

}  // namespace tw::gdi
