// Line and point setup; see line_setup.h.
#include "d3d9/raster/line_setup.h"

#include <algorithm>
#include <cmath>

#include "d3d9/raster/interpolate.h"

namespace tw::d3d::raster {
namespace {

// Keeps coordinates far inside int64_t's range, so Nearest's conversion can't overflow however
// large the vertex's float is.
constexpr double kLimit = 1 << 20;

// std::clamp would pass a NaN through, so the callers test isfinite first.
double Clamped(float v) { return std::clamp(double(v), -kLimit, kLimit); }
// Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2.
int64_t Nearest(double v) { return int64_t(std::floor(v + 0.5)); }

}  // namespace

void DrawPoint(const PixelPipeline& p, const Rect& clip, const Vertex& v, const Vertex& flat) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
  int64_t x = Nearest(Clamped(v.x)), y = Nearest(Clamped(v.y));
  if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
  const Vertex* vs[1] = {&v};
  Primitive prim;
  SetPlanes(prim, vs, 1, flat, p.state.shade, [](const double* a) { return Plane{a[0], 0, 0}; });
  prim.refX = double(x);
  prim.refY = double(y);
  ++p.shaded;  // written or not (the alpha test may reject the point)
  if (p.Prepare(prim)) prim.span(p, prim, int(y), int(x), int(x) + 1);
}

void DrawLine(const PixelPipeline& p, const Rect& clip, const Vertex& a, const Vertex& b, const Vertex& flat,
              bool lastPixel) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  double ax = Clamped(a.x), ay = Clamped(a.y), bx = Clamped(b.x), by = Clamped(b.y);
  bool xMajor = std::fabs(bx - ax) >= std::fabs(by - ay);
  // Major axis m, minor axis n.
  double am = xMajor ? ax : ay, an = xMajor ? ay : ax, bm = xMajor ? bx : by, bn = xMajor ? by : bx;
  int64_t first = Nearest(am), last = Nearest(bm);
  // Past this test am and bm differ, so the divisions by length below are never by zero.
  if (first == last) {
    if (lastPixel) DrawPoint(p, clip, a, flat);
    return;
  }
  double length = bm - am;
  double slope = (bn - an) / length;
  const Vertex* vs[2] = {&a, &b};
  Primitive prim;
  SetPlanes(prim, vs, 2, flat, p.state.shade, [&](const double* v) {
    // The plane takes absolute pixel coordinates, so its constant is carried back to coordinate 0:
    // with am 10, bm 14 and values 0 to 1, d is 0.25 and the constant -2.5, giving 0.5 at 12.
    double d = (v[1] - v[0]) / length;
    Plane plane{v[0] - d * am, 0, 0};
    (xMajor ? plane.dx : plane.dy) = d;
    return plane;
  });
  int64_t step = last > first ? 1 : -1;
  // From 2 to 5 without the last pixel, end is 4; from 5 to 2 it is 3.
  int64_t end = lastPixel ? last : last - step;
  int64_t lo = std::min(first, end), hi = std::max(first, end);
  // Clipping the major axis up front bounds the loop by the clip rectangle, not the line's length;
  // the minor axis is tested per pixel.
  int64_t clipLo = xMajor ? clip.left : clip.top, clipHi = (xMajor ? clip.right : clip.bottom) - 1;
  lo = std::max(lo, clipLo);
  hi = std::min(hi, clipHi);
  if (lo > hi) return;
  // Prepare judges the texture footprint at this reference point, so it is taken midway along the
  // clipped run.
  double mid = double(lo + hi) / 2;
  prim.refX = xMajor ? mid : an + slope * (mid - am);
  prim.refY = xMajor ? an + slope * (mid - am) : mid;
  const bool draws = p.Prepare(prim);  // false: the alpha test rejects every pixel, each still shaded
  for (int64_t m = lo; m <= hi; ++m) {
    // Computed from the unclipped start, not accumulated, so clipping never shifts the remaining
    // pixels.
    int64_t n = Nearest(an + slope * (double(m) - am));
    int64_t x = xMajor ? m : n, y = xMajor ? n : m;
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) continue;
    ++p.shaded;
    if (draws) prim.span(p, prim, int(y), int(x), int(x) + 1);
  }
}

}  // namespace tw::d3d::raster
