// Triangle setup; see TriangleSetup.h.
#include "d3d9/raster/TriangleSetup.h"

#include <algorithm>
#include <cmath>

#include "d3d9/raster/Interpolate.h"
#include "d3d9/raster/LineSetup.h"

namespace tw::d3d::raster {
namespace {

constexpr int kSubpixelBits = 8;
constexpr int64_t kOne = int64_t(1) << kSubpixelBits;
constexpr double kLimit = 1 << 20;  // positions beyond a million pixels are clamped

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }  // b > 0
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

bool ToFixed(float v, int64_t& out) {
  if (!std::isfinite(v)) return false;
  out = std::llround(std::clamp(double(v), -kLimit, kLimit) * kOne);
  return true;
}

// E(p) = dx * (p.y - ay) - dy * (p.x - ax) for the edge from a to b; positive inside a triangle
// whose corners run clockwise on screen. bias is -1 on edges that do not own their pixels.
struct Edge {
  int64_t ax, ay, dx, dy, bias;
  Edge(int64_t x0, int64_t y0, int64_t x1, int64_t y1) : ax(x0), ay(y0), dx(x1 - x0), dy(y1 - y0) {
    bool top = dy == 0 && dx > 0;  // horizontal, the triangle below it
    bool left = dy < 0;            // runs upwards, the triangle to its right
    bias = (top || left) ? 0 : -1;
  }
  // Narrows [lo, hi] to the pixel columns of row y inside this edge.
  void Clip(int64_t y, int64_t& lo, int64_t& hi) const {
    int64_t k = dx * (y * kOne - ay) + dy * ax + bias;  // E(x, y) + bias = k - dy * kOne * x
    if (dy == 0) {
      if (k < 0) hi = lo - 1;
    } else if (dy < 0) {
      lo = std::max(lo, CeilDiv(-k, -dy * kOne));
    } else {
      hi = std::min(hi, FloorDiv(k, dy * kOne));
    }
  }
};

void FillTriangle(const PixelPipeline& p, const Rect& clip, const Vertex* const v[3], const int64_t X[3],
                  const int64_t Y[3], int64_t area) {
  int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
  int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
  int64_t left = std::max<int64_t>(clip.left, CeilDiv(minX, kOne));
  int64_t right = std::min<int64_t>(clip.right - 1, FloorDiv(maxX, kOne));
  int64_t top = std::max<int64_t>(clip.top, CeilDiv(minY, kOne));
  int64_t bottom = std::min<int64_t>(clip.bottom - 1, FloorDiv(maxY, kOne));
  if (left > right || top > bottom) return;

  double x[3], y[3];
  for (int i = 0; i < 3; ++i) x[i] = double(X[i]) / kOne, y[i] = double(Y[i]) / kOne;
  double det = double(area) / double(kOne * kOne);
  Primitive prim;
  SetPlanes(prim, v, 3, *v[0], p.state.shade, [&](const double* a) {
    Plane plane;
    plane.dx = ((a[1] - a[0]) * (y[2] - y[0]) - (a[2] - a[0]) * (y[1] - y[0])) / det;
    plane.dy = ((a[2] - a[0]) * (x[1] - x[0]) - (a[1] - a[0]) * (x[2] - x[0])) / det;
    plane.c = a[0] - plane.dx * x[0] - plane.dy * y[0];
    return plane;
  });
  prim.refX = (x[0] + x[1] + x[2]) / 3;
  prim.refY = (y[0] + y[1] + y[2]) / 3;
  if (!p.Prepare(prim)) return;

  // Corners clockwise on screen so that inside is positive for every edge.
  int b = 1, c = 2;
  if (area < 0) std::swap(b, c);
  const Edge edges[3] = {Edge(X[0], Y[0], X[b], Y[b]), Edge(X[b], Y[b], X[c], Y[c]), Edge(X[c], Y[c], X[0], Y[0])};
  for (int64_t row = top; row <= bottom; ++row) {
    int64_t lo = left, hi = right;
    for (const Edge& e : edges) e.Clip(row, lo, hi);
    if (lo <= hi) prim.span(p, prim, int(row), int(lo), int(hi + 1));
  }
}

}  // namespace

void DrawTriangle(const PixelPipeline& p, const Rect& clip, const Vertex& a, const Vertex& b, const Vertex& c) {
  const Vertex* v[3] = {&a, &b, &c};
  int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i)
    if (!ToFixed(v[i]->x, X[i]) || !ToFixed(v[i]->y, Y[i])) return;
  // Positive: clockwise on screen (y grows downwards).
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return;
  CullMode cull = p.state.cull;
  if ((cull == CullMode::CW && area > 0) || (cull == CullMode::CCW && area < 0)) return;

  switch (p.state.fill) {
    case FillMode::Point:
      for (const Vertex* vertex : v) DrawPoint(p, clip, *vertex, a);
      break;
    case FillMode::Wireframe:
      DrawLine(p, clip, a, b, a, false);
      DrawLine(p, clip, b, c, a, false);
      DrawLine(p, clip, c, a, a, false);
      break;
    default:
      FillTriangle(p, clip, v, X, Y, area);
      break;
  }
}

}  // namespace tw::d3d::raster
