// Triangle setup; see triangle_setup.h.
#include "d3d9/raster/triangle_setup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "d3d9/raster/float_bits.h"
#include "d3d9/raster/interpolate.h"
#include "d3d9/raster/line_setup.h"
#include "d3d9/raster/row_bands.h"
#include "d3d9/raster/simd.h"
#include "d3d9/raster/textured_rows.h"

namespace tw::d3d::raster {
namespace {

constexpr int kSubpixelBits = 8;
constexpr int64_t kOne = int64_t(1) << kSubpixelBits;
constexpr double kLimit = 1 << 20;  // positions beyond a million pixels are clamped

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }  // b > 0
// The floor and the ceiling of a / kOne: an arithmetic shift floors (positions, at most 2^28 in
// fixed point, are far from int64's ends).
int64_t FloorPixel(int64_t a) { return a >> kSubpixelBits; }
int64_t CeilPixel(int64_t a) { return (a + kOne - 1) >> kSubpixelBits; }

[[gnu::always_inline]] inline bool ToFixed(float v, int64_t& out) {
  double d = v;
  if (!(std::fabs(d) <= kLimit)) {
    if (!std::isfinite(v)) return false;
    d = std::clamp(d, -kLimit, kLimit);
  }
  // Nearest, halves away from zero (llround's rounding, without the call): r is a float times
  // 2^8 with |r| <= 2^28, so r +- 0.5 is exact and truncating it rounds r.
  const double r = d * kOne;
  out = int64_t(r + (r < 0 ? -0.5 : 0.5));
  return true;
}

// E(p) = dx * (p.y - ay) - dy * (p.x - ax) for the edge from a to b; positive inside a triangle
// whose corners run clockwise on screen. bias is -1 on edges that do not own their pixels.
// Row by row, the edge's column bound is an exact quotient stepped without dividing.
struct Edge {
  int64_t dx, dy, bias;
  int64_t k0;       // E(0, 0) + bias
  int64_t s = 0;    // |dy| * kOne: the change of E per pixel column
  int64_t q = 0, r = 0, qStep = 0, rStep = 0;  // bound numerator = q * s + r, 0 <= r < s
  Edge(int64_t x0, int64_t y0, int64_t x1, int64_t y1) : dx(x1 - x0), dy(y1 - y0) {
    bool top = dy == 0 && dx > 0;  // horizontal, the triangle below it
    bool left = dy < 0;            // runs upwards, the triangle to its right
    bias = (top || left) ? 0 : -1;
    k0 = -dx * y0 + dy * x0 + bias;  // E(x, y) + bias = k0 + dx * kOne * y - dy * kOne * x
  }
  // The numerator whose quotient by s bounds row y: -K for a left-type edge, K otherwise.
  int64_t Numerator(int64_t y) const {
    int64_t k = k0 + dx * kOne * y;
    return dy < 0 ? -k : k;
  }
  void Start(int64_t y) {
    if (dy == 0) return;
    s = (dy < 0 ? -dy : dy) * kOne;
    int64_t n = Numerator(y);
    q = FloorDiv(n, s);
    r = n - q * s;
    int64_t step = (dy < 0 ? -dx : dx) * kOne;
    qStep = FloorDiv(step, s);
    rStep = step - qStep * s;
  }
  void Next() {
    q += qStep;
    r += rStep;
    if (r >= s) r -= s, ++q;
  }
  // Narrows [lo, hi] to the pixel columns of the current row inside this edge.
  void Clip(int64_t y, int64_t& lo, int64_t& hi) const {
    if (dy == 0) {
      if (k0 + dx * kOne * y < 0) hi = lo - 1;
    } else if (dy < 0) {
      lo = std::max(lo, q + (r != 0));  // x >= ceil(-K / s)
    } else {
      hi = std::min(hi, q);  // x <= floor(K / s)
    }
  }
};

// The planes through a triangle's three corners (fixed point): the value a[i] at corner i. Every
// triangle, and every rectangle by its triangles, is fitted by this one formula, so that a
// rectangle's planes are its triangles' bit for bit.
struct CornerFit {
  double x[3], y[3], det;
  CornerFit(const int64_t X[3], const int64_t Y[3]) {
    for (int i = 0; i < 3; ++i) x[i] = double(X[i]) / kOne, y[i] = double(Y[i]) / kOne;
    SetDet(X, Y);
  }
  // The same fit of a rectangle's triangle, its corners' x and y given as x0 or x1 and y0 or y1
  // (xs[2], ys[2] in fixed point, xd and yd the same in pixels) by their codes, 2 * (x is x1) + (y is y1).
  CornerFit(const int64_t xs[2], const int64_t ys[2], const double xd[2], const double yd[2], const uint8_t code[3]) {
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
      X[i] = xs[code[i] >> 1], Y[i] = ys[code[i] & 1];
      x[i] = xd[code[i] >> 1], y[i] = yd[code[i] & 1];
    }
    SetDet(X, Y);
  }
  void SetDet(const int64_t X[3], const int64_t Y[3]) {
    const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    det = double(area) / double(kOne * kOne);
  }
  Plane operator()(const double* a) const {
    Plane plane;
    plane.dx = ((a[1] - a[0]) * (y[2] - y[0]) - (a[2] - a[0]) * (y[1] - y[0])) / det;
    plane.dy = ((a[2] - a[0]) * (x[1] - x[0]) - (a[1] - a[0]) * (x[2] - x[0])) / det;
    plane.c = a[0] - plane.dx * x[0] - plane.dy * y[0];
    return plane;
  }
  // The u and v planes through the corners v[0..2].
  void UV(const Vertex* const v[3], Plane& u, Plane& pv) const {
    const double us[3] = {v[0]->u, v[1]->u, v[2]->u}, vs[3] = {v[0]->v, v[1]->v, v[2]->v};
    u = (*this)(us);
    pv = (*this)(vs);
  }
};

bool SamePlane(const Plane& a, const Plane& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether each value of the plane at the pixel centres (x, y), |x| <= X and |y| <= Y, is exact
// however its sum runs: c + dx * x + dy * y, or stepped along a row from any pixel of it, as the
// plans' runs of pixels step it from where they start. c, dx and dy are whole multiples of one
// power of two, 2^e, and no product or partial sum reaches 2^(e + 52). Then a pixel's value does
// not depend on where its span or run starts, so a rectangle's rows give its triangles' values.
bool ExactOver(const Plane& plane, double X, double Y) {
  int e = std::numeric_limits<int>::max();
  for (double value : {plane.c, plane.dx, plane.dy}) {
    if (!std::isfinite(value)) return false;
    if (value == 0) continue;
    e = std::min(e, LowestSetBit(value));
  }
  if (e == std::numeric_limits<int>::max()) return true;  // zero everywhere
  const double largest = std::fabs(plane.c) + 2 * std::fabs(plane.dx) * X + std::fabs(plane.dy) * Y;
  return largest < PowerOfTwo(e + 52);
}

// ExactOver for the pixel centres of the fixed point rectangle [x0, x1) x [y0, y1). (Texture
// coordinates need not be: each pixel's is taken from its anchor, fragments.h.)
bool ExactOverRectangle(const Plane& plane, int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
  const double X = std::max(std::fabs(double(FloorPixel(x0))), std::fabs(double(CeilPixel(x1))));
  const double Y = std::max(std::fabs(double(FloorPixel(y0))), std::fabs(double(CeilPixel(y1))));
  return ExactOver(plane, X, Y);
}

void FillTriangle(const PixelPipeline& p, const Rect& clip, const Vertex* const v[3], const int64_t X[3],
                  const int64_t Y[3], int64_t area) {
  int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
  int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
  int64_t left = std::max<int64_t>(clip.left, CeilPixel(minX));
  int64_t right = std::min<int64_t>(clip.right - 1, FloorPixel(maxX));
  int64_t top = std::max<int64_t>(clip.top, CeilPixel(minY));
  int64_t bottom = std::min<int64_t>(clip.bottom - 1, FloorPixel(maxY));
  if (left > right || top > bottom) return;

  const CornerFit fit(X, Y);
  Primitive prim;
  SetPlanes(prim, v, 3, *v[0], p.state.shade, fit);
  prim.refX = (fit.x[0] + fit.x[1] + fit.x[2]) / 3;
  prim.refY = (fit.y[0] + fit.y[1] + fit.y[2]) / 3;
  prim.boundsKnown = true;
  prim.minX = int(left), prim.maxX = int(right), prim.minY = int(top), prim.maxY = int(bottom);
  // A primitive the alpha test rejects whole is shaded (its covered pixels counted) and writes
  // nothing.
  const bool draws = p.Prepare(prim);

  // Corners clockwise on screen so that inside is positive for every edge.
  int b = 1, c = 2;
  if (area < 0) std::swap(b, c);
  Edge edges[3] = {Edge(X[0], Y[0], X[b], Y[b]), Edge(X[b], Y[b], X[c], Y[c]), Edge(X[c], Y[c], X[0], Y[0])};
  for (Edge& e : edges) e.Start(top);
  if (!draws || !SplitsIntoBands(p, prim, int(bottom - top + 1), (bottom - top + 1) * (right - left + 1) / 2)) {
    for (int64_t row = top; row <= bottom; ++row) {
      int64_t lo = left, hi = right;
      for (Edge& e : edges) {
        e.Clip(row, lo, hi);
        e.Next();
      }
      if (lo > hi) continue;
      p.shaded += uint64_t(hi + 1 - lo);
      if (draws) prim.span(p, prim, int(row), int(lo), int(hi + 1));
    }
    return;
  }
  // Many pixels: the rows' spans first, then shaded in bands on several threads.
  std::vector<std::pair<int, int>> spans(size_t(bottom - top + 1));
  int64_t pixels = 0;
  for (int64_t row = top; row <= bottom; ++row) {
    int64_t lo = left, hi = right;
    for (Edge& e : edges) {
      e.Clip(row, lo, hi);
      e.Next();
    }
    spans[size_t(row - top)] = {int(lo), int(hi + 1)};
    pixels += std::max<int64_t>(0, hi + 1 - lo);
  }
  p.shaded += uint64_t(pixels);
  ShadeBands(p, prim, int(top), int(bottom + 1), pixels, [&](const PixelPipeline& band, int from, int to) {
    for (int row = from; row < to; ++row) {
      const auto [lo, hi] = spans[size_t(row - top)];
      if (lo < hi) prim.span(band, prim, row, lo, hi);
    }
  });
}

bool Culled(CullMode cull, int64_t area) {
  return area == 0 || (cull == CullMode::CW && area > 0) || (cull == CullMode::CCW && area < 0);
}

bool SameAttributes(const Vertex& a, const Vertex& b) {
  return a.z == b.z && a.rhw == b.rhw && a.diffuse == b.diffuse && a.specular == b.specular && a.u == b.u && a.v == b.v;
}

// Whether the rectangle's corners (the first triangle's and `far`) share finite z and rhw and their
// colours, so that only u and v vary across it.
bool OnlyUVVary(const Vertex* const first[3], const Vertex& far) {
  const Vertex& a = *first[0];
  if (!std::isfinite(a.z) || !std::isfinite(a.rhw)) return false;
  for (const Vertex* c : {first[1], first[2], &far})
    if (c->z != a.z || c->rhw != a.rhw || c->diffuse != a.diffuse || c->specular != a.specular) return false;
  return true;
}

// The u and v planes through the corners of a rectangle's first triangle, when they are those
// of its second triangle bit for bit (fitted through its own corners, X2 and Y2): then every pixel
// of the pair reads the u and v its own triangle gives it.
// The offsets of u and v, whose steps are set, from the first corner of each of a rectangle's two
// triangles (a at (ax, ay), b at (bx, by)) as a plane fit computes them: u's and v's from a, and
// true when b's are the same, bit for bit.
bool OffsetsAgree(Plane& u, Plane& v, const Vertex& a, double ax, double ay, const Vertex& b, double bx, double by) {
  u.c = double(a.u) - u.dx * ax - u.dy * ay;
  v.c = double(a.v) - v.dx * ax - v.dy * ay;
  const double uc2 = double(b.u) - u.dx * bx - u.dy * by;
  const double vc2 = double(b.v) - v.dx * bx - v.dy * by;
  return std::bit_cast<uint64_t>(u.c) == std::bit_cast<uint64_t>(uc2) &&
         std::bit_cast<uint64_t>(v.c) == std::bit_cast<uint64_t>(vc2);
}

#if defined(TW_RASTER_X86)
// FitUV's four planes in lanes: each lane the operations CornerFit's operator() does for its
// value, in its order, so every plane is CornerFit's bit for bit; the eight divisions in two, or
// none where the steps are known to be `guess` (u.dx, u.dy, v.dx, v.dy; null when not), powers of
// two or zeros, as a texel-for-pixel rectangle's on a texture of power-of-two sides are
// (QuotientsByPowerOfTwo).
__attribute__((target("avx2"))) bool FitUVAvx2(Plane& u, Plane& v, const CornerFit& fit, const Vertex* const first[3],
                                               const CornerFit& fit2, const Vertex* const second[3],
                                               const double* guess) {
  const CornerFit* fits[2] = {&fit, &fit2};
  const Vertex* const* corners[2] = {first, second};
  __m256d q[2];
  for (int t = 0; t < 2; ++t) {
    const CornerFit& f = *fits[t];
    const Vertex* const* c = corners[t];
    const double u0 = c[0]->u, u1 = c[1]->u, u2 = c[2]->u, v0 = c[0]->v, v1 = c[1]->v, v2 = c[2]->v;
    // Lanes: u's dx, u's dy, v's dx, v's dy.
    const __m256d a1 = _mm256_sub_pd(_mm256_setr_pd(u1, u2, v1, v2), _mm256_setr_pd(u0, u0, v0, v0));
    const __m256d a2 = _mm256_permute_pd(a1, 0b0101);  // (u2 - u0, u1 - u0, v2 - v0, v1 - v0)
    const __m256d b1 = _mm256_sub_pd(_mm256_setr_pd(f.y[2], f.x[1], f.y[2], f.x[1]),
                                     _mm256_setr_pd(f.y[0], f.x[0], f.y[0], f.x[0]));
    const __m256d b2 = _mm256_sub_pd(_mm256_setr_pd(f.y[1], f.x[2], f.y[1], f.x[2]),
                                     _mm256_setr_pd(f.y[0], f.x[0], f.y[0], f.x[0]));
    const __m256d numerator = _mm256_sub_pd(_mm256_mul_pd(a1, b1), _mm256_mul_pd(a2, b2)), det = _mm256_set1_pd(f.det);
    if (!guess || !(f.det != 0 && std::isfinite(f.det)) ||
        !QuotientsByPowerOfTwo(numerator, det, _mm256_loadu_pd(guess), &q[t]))
      q[t] = _mm256_div_pd(numerator, det);
  }
  alignas(32) double s[2][4];
  _mm256_store_pd(s[0], q[0]);
  _mm256_store_pd(s[1], q[1]);
  if (!_mm256_testc_si256(_mm256_cmpeq_epi64(_mm256_castpd_si256(q[0]), _mm256_castpd_si256(q[1])),
                          _mm256_set1_epi64x(-1)))
    return false;
  u.dx = s[0][0], u.dy = s[0][1], v.dx = s[0][2], v.dy = s[0][3];
  return OffsetsAgree(u, v, *first[0], fit.x[0], fit.y[0], *second[0], fit2.x[0], fit2.y[0]);
}
#endif

// `guess`, when not null, the steps the planes are expected to have (u.dx, u.dy, v.dx, v.dy): they
// may then be found without dividing, bit for bit the same.
bool FitUV(Plane& u, Plane& v, const CornerFit& fit, const Vertex* const first[3], const CornerFit& fit2,
           const Vertex* const second[3], const double* guess = nullptr) {
#if defined(TW_RASTER_X86)
  if (HasAvx2()) return FitUVAvx2(u, v, fit, first, fit2, second, guess);
#else
  (void)guess;
#endif
  fit.UV(first, u, v);
  Plane u2, v2;
  fit2.UV(second, u2, v2);
  return SamePlane(u, u2) && SamePlane(v, v2);
}

// The pixels whose centres lie in the rectangle [x0, x1) x [y0, y1) (fixed point) and in clip,
// as prim's bounds and [left, right) x [top, bottom); false when there are none.
[[gnu::always_inline]] inline bool Bound(Primitive& prim, const Rect& clip, int64_t x0, int64_t x1, int64_t y0, int64_t y1, int64_t& left,
           int64_t& right, int64_t& top, int64_t& bottom) {
  left = std::max<int64_t>(clip.left, CeilPixel(x0));
  right = std::min<int64_t>(clip.right, CeilPixel(x1));
  top = std::max<int64_t>(clip.top, CeilPixel(y0));
  bottom = std::min<int64_t>(clip.bottom, CeilPixel(y1));
  if (left >= right || top >= bottom) return false;
  prim.refX = (double(x0) + double(x1)) / (2 * kOne);
  prim.refY = (double(y0) + double(y1)) / (2 * kOne);
  prim.boundsKnown = true;
  prim.minX = int(left), prim.maxX = int(right - 1), prim.minY = int(top), prim.maxY = int(bottom - 1);
  return true;
}

// Counts the pixels [left, right) x [top, bottom) of a rectangle the alpha test rejects whole:
// shaded, none written.
void RejectRectangle(const PixelPipeline& p, int64_t left, int64_t right, int64_t top, int64_t bottom) {
  p.shaded += uint64_t((right - left) * (bottom - top));
  p.Took(Shortcut::RectangleFit, uint64_t((right - left) * (bottom - top)));
}

// Shades a prepared rectangle's pixels [left, right) x [top, bottom).
void ShadeRectangle(const PixelPipeline& p, const Primitive& prim, int64_t left, int64_t right, int64_t top,
                    int64_t bottom) {
  auto shade = [&](const PixelPipeline& band, int from, int to) {
    if (prim.rows) prim.rows(band, prim, from, to, int(left), int(right));
    else for (int row = from; row < to; ++row) prim.span(band, prim, row, int(left), int(right));
  };
  const int64_t pixels = (right - left) * (bottom - top);
  p.shaded += uint64_t(pixels);
  p.Took(Shortcut::RectangleFit, uint64_t(pixels));
  if (SplitsIntoBands(p, prim, int(bottom - top), pixels)) ShadeBands(p, prim, int(top), int(bottom), pixels, shade);
  else shade(p, int(top), int(bottom));
}

// Whether v's z, rhw, diffuse and specular are the run's, bit for bit.
bool RunValues(const Vertex& v, const RectangleRun& run) {
  static_assert(offsetof(Vertex, specular) == offsetof(Vertex, z) + 12);
  static_assert(offsetof(RectangleRun, specular) == offsetof(RectangleRun, z) + 12);
  uint64_t mine[2], theirs[2];
  std::memcpy(mine, &v.z, sizeof mine);
  std::memcpy(theirs, &run.z, sizeof theirs);
  return ((mine[0] ^ theirs[0]) | (mine[1] ^ theirs[1])) == 0;
}

// Where a glyph cell lies on the grids (OnGlyphGrid): the texel of its top-left pixel.
struct GlyphCell {
  int column = 0, row = 0;  // the texel read by pixel (x, y)
  int64_t x = 0, y = 0;     // the cell's top-left pixel
};

uint64_t UVBits(const Vertex& v) {
  static_assert(offsetof(Vertex, v) == offsetof(Vertex, u) + 4);
  uint64_t bits;
  std::memcpy(&bits, &v.u, sizeof bits);
  return bits;
}

// Stage 0's texture's sides when a glyph cell may be read from it (OnGlyphGrid): stage 0 alone
// reads a texture, its sides powers of two of at most 2^14.
bool GlyphTexture(const PixelPipeline& p, double* W, double* H) {
  const TextureLevel* t = p.state.textures[0];
  if (!p.stages.readsTexture[0] || !t || (p.stages.readsTexture[1] && p.state.textures[1])) return false;
  const int w = t->width, h = t->height;
  if (w <= 0 || h <= 0 || w > (1 << 14) || h > (1 << 14) || (w & (w - 1)) != 0 || (h & (h - 1)) != 0) return false;
  *W = w, *H = h;
  return true;
}

// Whether a rectangle's top-left and bottom-right corners (tl at xs[0], ys[0] and br at xs[1],
// ys[1], fixed point) lie on the grids of a glyph cell drawn texel for pixel from a texture W x H,
// its u the same down each side and v along the top and the bottom: on the half-pixel grid (a
// whole pixel and a half in fixed point), u W and v H at them whole numbers of texels in [0, W]
// and [0, H] whose differences are the rectangle's sides in pixels. Then *cell is the texel of
// its top-left pixel.
bool CornersOnTexelGrid(const Vertex& tl, const Vertex& br, double W, double H, const int64_t xs[2],
                        const int64_t ys[2], GlyphCell* cell) {
  if ((((xs[0] & 255) ^ 128) | ((xs[1] & 255) ^ 128) | ((ys[0] & 255) ^ 128) | ((ys[1] & 255) ^ 128)) != 0)
    return false;
  // The corners' texels: u W and v H exact (W and H powers of two), whole and inside.
  const double left = double(tl.u) * W, right = double(br.u) * W;
  const double top = double(tl.v) * H, bottom = double(br.v) * H;
  if (!(left >= 0 && right <= W && top >= 0 && bottom <= H)) return false;  // NaN too
  const int64_t l = int64_t(left), r = int64_t(right), t = int64_t(top), b = int64_t(bottom);
  if (double(l) != left || double(r) != right || double(t) != top || double(b) != bottom) return false;
  if (r - l != (xs[1] - xs[0]) >> 8 || b - t != (ys[1] - ys[0]) >> 8) return false;
  cell->column = int(l), cell->row = int(t);
  cell->x = (xs[0] + 128) >> 8, cell->y = (ys[0] + 128) >> 8;
  return true;
}

// Whether a rectangle's corners (fixed point xs, ys; corner[c] by 2 * (x is x1) + (y is y1), and
// slot[i] holding corner code[i]) lie on the grids of a glyph cell drawn texel for pixel from a
// texture W x H: each slot's u and v its corner's by their bits, u the same down each side and v
// along the top and the bottom, and the corners on the grids (CornersOnTexelGrid; the bottom-right
// corner's u is the top-right's and its v the bottom-left's, bit for bit). Then *cell is the
// texel of its top-left pixel.
bool OnTexelGrid(const Vertex* const slot[6], const uint8_t code[6], const Vertex* const corner[4], double W, double H,
                 const int64_t xs[2], const int64_t ys[2], GlyphCell* cell) {
  uint64_t bits[4];
  for (int c = 0; c < 4; ++c) bits[c] = UVBits(*corner[c]);
  uint64_t differ = 0;
  for (int i = 0; i < 6; ++i) differ |= UVBits(*slot[i]) ^ bits[code[i]];
  // u (the low half) down each side, v (the high half) along the top and the bottom.
  differ |= ((bits[0] ^ bits[1]) | (bits[2] ^ bits[3])) & 0xFFFFFFFFu;
  differ |= ((bits[0] ^ bits[2]) | (bits[1] ^ bits[3])) >> 32;
  if (differ != 0) return false;
  return CornersOnTexelGrid(*corner[0], *corner[3], W, H, xs, ys, cell);
}

// Whether the run's rectangles may be glyph cells (OnGlyphGrid), judged once for the run when its
// last rectangle was prepared (prim, its u and v steps those of the run): its state draws them by
// a textured plan's rows (no depth) from a glyph texture (GlyphTexture, W x H), the steps are
// 1 / W, 0, 0 and 1 / H, and the rows of a cell on the grids take the ConsecutiveRows path
// (ChooseTexturedPath): linear filtering, if chosen, counts as point sampling on texel centres.
bool GlyphRun(const PixelPipeline& p, const Primitive& prim, bool draws, double* W, double* H) {
  if (!p.Uses(Shortcut::GlyphCells) || !draws || !prim.rows || prim.perspective || !GlyphTexture(p, W, H)) return false;
  if (!(prim.u.dx == 1 / *W && prim.u.dy == 0 && prim.v.dx == 0 && prim.v.dy == 1 / *H)) return false;
  if (p.linearFilter[prim.minify[0]] && !p.PointSamplesOnTexelCentres(prim)) return false;  // FiltersLinearly
  return ReadsTexelForPixel(p, prim) && p.Uses(Shortcut::ConsecutiveRows) &&
         (p.texelRows16 || p.state.textures[0]->pitchBytes % 4 == 0);
}

// The GlyphCells shortcut, decided here alone: whether a rectangle shaped like the run's last, its
// slots checked by DrawLikeLast (corners xs, ys in fixed point, xd, yd the same in pixels), is a
// glyph cell shown texel for pixel exactly, and then its u and v planes, as FitUV would give
// them, and its cell. It is when the run's rectangles may be (GlyphRun), the run's last one
// fitted lay on the pixel and texel grids (OnTexelGrid; both RectangleRun::onGrid), and this one
// lies on them too. Then:
// - FitUV's numerators are exact: u and v are whole multiples of 1 / W and 1 / H below 2^15
//   texels, the corners' differences whole multiples of 1 / 256 below 2^15 pixels, and of the two
//   products in each numerator one is a zero (or both are the same product). Each nonzero step is
//   so its exact quotient, 1 / W or 1 / H, and each zero step a zero whose sign follows from the
//   signs of the corners' differences alone, which the slots fix on the grid: the steps are those
//   the run's last rectangle got, bit for bit, for both triangles. The offsets are computed as
//   FitUV computes them.
// - Every plane value at a pixel centre is exact (whole multiples of 1 / 2W below 2^40 of them),
//   and lies on a texel centre: u W = column + 1 / 2 at the cell's first pixel and one texel more
//   a pixel, v H likewise down the rows. So the point sampler reads the texel under the pixel, a
//   linear filter's weights are 0 (LinearReadsWholeTexels holds), RowU gives the column, every
//   texel column and row is inside, and the rows read texel rows one after another (the bound of
//   ConsecutiveBound holds): the ConsecutiveRows path with the column and row known.
bool OnGlyphGrid(const Vertex* const slot[6], const RectangleRun& run, const int64_t xs[2], const int64_t ys[2],
                 const double xd[2], const double yd[2], Plane& u, Plane& v, GlyphCell& cell) {
  if (!run.onGrid) return false;
  const Vertex* corner[4];
  for (int c = 0; c < 4; ++c) corner[c] = slot[run.firstSlot[c]];
  if (!OnTexelGrid(slot, run.corner, corner, run.texels[0], run.texels[1], xs, ys, &cell)) return false;
  // The planes: the run's steps, and the offsets as FitUV finds them from each triangle's first
  // corner, the same for both.
  std::memcpy(&u.dx, &run.steps[0], sizeof u.dx);
  std::memcpy(&u.dy, &run.steps[1], sizeof u.dy);
  std::memcpy(&v.dx, &run.steps[2], sizeof v.dx);
  std::memcpy(&v.dy, &run.steps[3], sizeof v.dy);
  const int a = run.corner[0], a2 = run.corner[3];
  return OffsetsAgree(u, v, *slot[0], xd[a >> 1], yd[a & 1], *slot[3], xd[a2 >> 1], yd[a2 & 1]);
}

// What DrawLikeLast does with a rectangle it found shaped like the run's last, its corners xs, ys
// (fixed point) and its u and v planes known; `cell` not null for a glyph cell (OnGlyphGrid).
[[gnu::always_inline]] inline void DrawShapedLikeLast(const PixelPipeline& p, const Rect& clip, RectangleRun& run, const int64_t xs[2],
                        const int64_t ys[2], const Plane& u, const Plane& v, const GlyphCell* cell) {
  Primitive& prim = run.prim;
  prim.u = u, prim.v = v;
  int64_t left, right, top, bottom;
  if (!Bound(prim, clip, xs[0], xs[1], ys[0], ys[1], left, right, top, bottom)) return;
  const int64_t pixels = (right - left) * (bottom - top);
  p.Took(Shortcut::DrawLikeLast, uint64_t(pixels));
  if (!run.drawn) {
    RejectRectangle(p, left, right, top, bottom);
    return;
  }
  if (cell) p.Took(Shortcut::GlyphCells, uint64_t(pixels));
  if (cell && !SplitsIntoBands(p, prim, int(bottom - top), pixels)) {
    // What JudgeFootprint and ShadeRectangle would find and do (OnGlyphGrid): the rows' settings
    // the run's (RectangleRun::rows), stage 0's point sampling PointSamplesOnTexelCentres'.
    prim.pointSample[0] = run.rows.pointSample;
    p.shaded += uint64_t(pixels);
    p.Took(Shortcut::RectangleFit, uint64_t(pixels));
    if (run.knownRows)
      ShadeKnownRows(p, run.rows, int(top), int(bottom), int(left), int(right), cell->column + int(left - cell->x),
                     cell->row + int(top - cell->y));
    return;
  }
  p.JudgeFootprint(prim, true);
  ShadeRectangle(p, prim, left, right, top, bottom);
}

// Whether each of a rectangle's six slots holds, byte for byte, the vertex its corner
// (RectangleRun::corner) has in a glyph cell whose top-left corner is tl and bottom-right br: x and
// u tl's on the left side and br's on the right, y and v tl's along the top and br's along the
// bottom, z, rhw and the colours the run's.
bool SlotsAreCorners(const Vertex* const slot[6], const RectangleRun& run, const Vertex& tl, const Vertex& br) {
  auto words = [](const void* from, uint64_t w[4]) { std::memcpy(w, from, 32); };
  uint64_t t[4], b[4], values[2];
  words(&tl, t);
  words(&br, b);
  std::memcpy(values, &run.z, sizeof values);
  uint64_t differ = 0;
  for (int i = 0; i < 6; ++i) {
    const int c = run.corner[i];
    // Low halves (x, u) from br on the right, high halves (y, v) at the bottom.
    const uint64_t low = c & 2 ? 0xFFFFFFFFu : 0, high = c & 1 ? ~uint64_t(0xFFFFFFFFu) : 0, fromBr = low | high;
    uint64_t w[4];
    words(slot[i], w);
    differ |= (w[0] ^ ((t[0] & ~fromBr) | (b[0] & fromBr))) | (w[1] ^ values[0]) | (w[2] ^ values[1]) |
              (w[3] ^ ((t[3] & ~fromBr) | (b[3] & fromBr)));
  }
  return differ == 0;
}

// GlyphCellOf's judgement (below), each step as it does it, in lanes: the slots one compare each, the four
// corner positions and texel positions at once, the two triangles' offsets together.
#if defined(TW_RASTER_X86)
__attribute__((target("avx2"), always_inline)) inline bool GlyphCellAvx2(const Vertex* const slot[6], const RectangleRun& run,
                                                   const Vertex& tl, const Vertex& br, int64_t xs[2], int64_t ys[2],
                                                   Plane& u, Plane& v, GlyphCell* cell) {
  static_assert(sizeof(Vertex) == 32 && offsetof(Vertex, z) == 8 && offsetof(Vertex, u) == 24);
  // SlotsAreCorners. By corner, the words taken from br: x and u (words 0 and 6) on the right, y
  // and v (1 and 7) at the bottom.
  alignas(32) static constexpr int32_t kFromBr[4][8] = {
      {0, 0, 0, 0, 0, 0, 0, 0}, {0, -1, 0, 0, 0, 0, 0, -1}, {-1, 0, 0, 0, 0, 0, -1, 0}, {-1, -1, 0, 0, 0, 0, -1, -1}};
  const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&run.z));  // z, rhw, diffuse, specular
  const __m256i middle =
      _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(values), _mm256_setr_epi32(0, 0, 0, 1, 2, 3, 0, 0));
  const __m256i a = _mm256_blend_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&tl)), middle, 0x3C);
  const __m256i b = _mm256_blend_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&br)), middle, 0x3C);
  __m256i differ = _mm256_setzero_si256();
  for (int i = 0; i < 6; ++i) {
    const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(kFromBr[run.corner[i]]));
    const __m256i own = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(slot[i]));
    differ = _mm256_or_si256(differ, _mm256_xor_si256(own, _mm256_blendv_epi8(a, b, mask)));
  }
  if (!_mm256_testz_si256(differ, differ)) return false;
  // ToFixed of (x0, x1, y0, y1), none beyond kLimit (NaN failing): r = d 2^8, |r| <= 2^28, and r +-
  // 0.5 truncated, which int32 lanes hold.
  const __m256d d = _mm256_cvtps_pd(_mm_setr_ps(tl.x, br.x, tl.y, br.y));
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), d);
  if (_mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(kLimit), _CMP_LE_OQ)) != 15) return false;
  const __m256d r = _mm256_mul_pd(d, _mm256_set1_pd(double(kOne)));
  const __m256d half = _mm256_blendv_pd(_mm256_set1_pd(0.5), _mm256_set1_pd(-0.5),
                                        _mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_LT_OQ));
  const __m128i fixed = _mm256_cvttpd_epi32(_mm256_add_pd(r, half));
  alignas(16) int32_t f[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(f), fixed);
  xs[0] = f[0], xs[1] = f[1], ys[0] = f[2], ys[1] = f[3];
  if (!(xs[0] < xs[1] && ys[0] < ys[1])) return false;
  // CornersOnTexelGrid: on the half-pixel grid; u W and v H whole and inside. Its checks ask only
  // left >= 0 and right <= W (and top >= 0, bottom <= H), but with r - l the cell's width, not
  // below 0, right < 0 or left > W fails there too: every lane is asked for both.
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(fixed, _mm_set1_epi32(255)), _mm_set1_epi32(128))) != 0xFFFF)
    return false;
  const double W = run.texels[0], H = run.texels[1];
  const __m256d side = _mm256_setr_pd(W, W, H, H);
  const __m256d t = _mm256_mul_pd(_mm256_cvtps_pd(_mm_setr_ps(tl.u, br.u, tl.v, br.v)), side);
  const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(t, _mm256_setzero_pd(), _CMP_GE_OQ), _mm256_cmp_pd(t, side, _CMP_LE_OQ));
  const __m256d whole = _mm256_cmp_pd(_mm256_round_pd(t, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), t, _CMP_EQ_OQ);
  if (_mm256_movemask_pd(_mm256_and_pd(inside, whole)) != 15) return false;
  alignas(16) int32_t k[4];  // l, r, t, b
  _mm_store_si128(reinterpret_cast<__m128i*>(k), _mm256_cvttpd_epi32(t));
  if (k[1] - k[0] != (xs[1] - xs[0]) >> 8 || k[3] - k[2] != (ys[1] - ys[0]) >> 8) return false;
  cell->column = k[0], cell->row = k[2];
  cell->x = (xs[0] + 128) >> 8, cell->y = (ys[0] + 128) >> 8;
  // OnGlyphGrid's planes: the run's steps and OffsetsAgree's offsets, lanes (u, v) from slot 0's
  // corner and (u, v) from slot 3's; the corners in pixels, double(fixed) / kOne, exactly.
  alignas(32) double pixels[4];  // x0, x1, y0, y1
  _mm256_store_pd(pixels, _mm256_mul_pd(_mm256_cvtepi32_pd(fixed), _mm256_set1_pd(1.0 / double(kOne))));
  const int c0 = run.corner[0], c3 = run.corner[3];
  const double ax = pixels[c0 >> 1], ay = pixels[2 + (c0 & 1)], bx = pixels[c3 >> 1], by = pixels[2 + (c3 & 1)];
  const __m256d dx = _mm256_setr_pd(run.steps[0], run.steps[2], run.steps[0], run.steps[2]);
  const __m256d dy = _mm256_setr_pd(run.steps[1], run.steps[3], run.steps[1], run.steps[3]);
  const __m256d at = _mm256_cvtps_pd(_mm_setr_ps(slot[0]->u, slot[0]->v, slot[3]->u, slot[3]->v));
  const __m256d c = _mm256_sub_pd(_mm256_sub_pd(at, _mm256_mul_pd(dx, _mm256_setr_pd(ax, ax, bx, bx))),
                                  _mm256_mul_pd(dy, _mm256_setr_pd(ay, ay, by, by)));
  const __m256i bits = _mm256_castpd_si256(c);
  if (!_mm256_testc_si256(_mm256_cmpeq_epi64(bits, _mm256_permute4x64_epi64(bits, 0b01001110)), _mm256_set1_epi64x(-1)))
    return false;
  alignas(32) double offsets[4];
  _mm256_store_pd(offsets, c);
  u = Plane{offsets[0], run.steps[0], run.steps[1]};
  v = Plane{offsets[1], run.steps[2], run.steps[3]};
  return true;
}
#endif

// Whether a rectangle of a run on the grids (RectangleRun::onGrid), shaped like the run's last, is
// a glyph cell as OnGlyphGrid finds it, judged at once: every slot holds its corner's vertex byte
// for byte (SlotsAreCorners), ToFixed clamps none of its corners' positions, and they lie on the
// grids (CornersOnTexelGrid); then its corners xs, ys, its planes u, v as OnGlyphGrid gives them,
// and its cell. False otherwise (DrawLikeLast then judges the rectangle slot by slot).
// When the slots are their corners byte for byte, what DrawLikeLast's checks find follows, so that
// this draws exactly what it would: tl's and br's x and y are finite (ToFixed), so each slot's,
// the same bits, compares equal to them; each slot has the run's z, rhw and colours by their bits
// (RunValues); each slot's u and v are its corner's bits, and a corner's u and v equal wherever it
// appears unless NaN, which CornersOnTexelGrid rejects; u is the same down each side and v along
// the top and the bottom by their bits, as OnTexelGrid requires, and the corners it reads have
// tl's and br's u and v.
bool GlyphCellOf(const Vertex* const slot[6], const RectangleRun& run, const Vertex& tl, const Vertex& br,
                 int64_t xs[2], int64_t ys[2], Plane& u, Plane& v, GlyphCell* cell) {
  if (!SlotsAreCorners(slot, run, tl, br)) return false;
  if (!ToFixed(tl.x, xs[0]) || !ToFixed(tl.y, ys[0]) || !ToFixed(br.x, xs[1]) || !ToFixed(br.y, ys[1]) ||
      !(xs[0] < xs[1] && ys[0] < ys[1])) {
    return false;
  }
  if (!CornersOnTexelGrid(tl, br, run.texels[0], run.texels[1], xs, ys, cell)) return false;
  const double xd[2] = {double(xs[0]) / kOne, double(xs[1]) / kOne}, yd[2] = {double(ys[0]) / kOne, double(ys[1]) / kOne};
  std::memcpy(&u.dx, &run.steps[0], sizeof u.dx);
  std::memcpy(&u.dy, &run.steps[1], sizeof u.dy);
  std::memcpy(&v.dx, &run.steps[2], sizeof v.dx);
  std::memcpy(&v.dy, &run.steps[3], sizeof v.dy);
  const int a = run.corner[0], a2 = run.corner[3];
  return OffsetsAgree(u, v, *slot[0], xd[a >> 1], yd[a & 1], *slot[3], xd[a2 >> 1], yd[a2 & 1]);
}

// GlyphCells for a run on the grids, the rectangle judged at once (GlyphCellOf, or at the AVX2
// level GlyphCellAvx2): true, the cell drawn, when it is a glyph cell; false, having drawn and
// changed nothing, otherwise.
#if defined(TW_RASTER_X86)
__attribute__((target("avx2"))) bool DrawGlyphCellAvx2(const PixelPipeline& p, const Rect& clip,
                                                       const Vertex* const slot[6], RectangleRun& run) {
  const Vertex &tl = *slot[run.firstSlot[0]], &br = *slot[run.firstSlot[3]];
  int64_t xs[2], ys[2];
  Plane u, v;
  GlyphCell cell;
  if (!GlyphCellAvx2(slot, run, tl, br, xs, ys, u, v, &cell)) return false;
  DrawShapedLikeLast(p, clip, run, xs, ys, u, v, &cell);
  return true;
}
#endif

bool DrawGlyphCell(const PixelPipeline& p, const Rect& clip, const Vertex* const slot[6], RectangleRun& run) {
#if defined(TW_RASTER_X86)
  if (HasAvx2()) return DrawGlyphCellAvx2(p, clip, slot, run);
#endif
  const Vertex &tl = *slot[run.firstSlot[0]], &br = *slot[run.firstSlot[3]];
  int64_t xs[2], ys[2];
  Plane u, v;
  GlyphCell cell;
  if (!GlyphCellOf(slot, run, tl, br, xs, ys, u, v, &cell)) return false;
  DrawShapedLikeLast(p, clip, run, xs, ys, u, v, &cell);
  return true;
}

// A rectangle shaped like the run's last (RectangleRun::shaped): each of its six slots holds the
// same corner, every corner has the run's z, rhw and colours, and its u and v planes have the same
// steps. Then what DrawRectangle would find about it is known but for its position, its planes'
// offsets and whether its linear filter reads whole texels. Returns false, having drawn and changed
// nothing, when the rectangle is not shaped so.
bool DrawLikeLast(const PixelPipeline& p, const Rect& clip, const Vertex* const first[3], const Vertex* const second[3],
                  RectangleRun& run) {
  const Vertex* const slot[6] = {first[0], first[1], first[2], second[0], second[1], second[2]};
  if (run.onGrid && DrawGlyphCell(p, clip, slot, run)) return true;
  // The top-left and bottom-right corners in fixed point; every other slot must hold their x and
  // y as they are (which gives the same fixed point).
  const Vertex &topLeft = *slot[run.firstSlot[0]], &bottomRight = *slot[run.firstSlot[3]];
  int64_t xs[2], ys[2];
  if (!ToFixed(topLeft.x, xs[0]) || !ToFixed(topLeft.y, ys[0]) || !ToFixed(bottomRight.x, xs[1]) ||
      !ToFixed(bottomRight.y, ys[1]) || !(xs[0] < xs[1] && ys[0] < ys[1])) {
    return false;
  }
  const float fx[2] = {topLeft.x, bottomRight.x}, fy[2] = {topLeft.y, bottomRight.y};
  for (int i = 0; i < 6; ++i) {
    const Vertex& v = *slot[i];
    const int corner = run.corner[i], seen = run.firstSlot[corner];
    if (seen < i && slot[seen] == &v) continue;  // a corner of both triangles, the same vertex
    if (!RunValues(v, run) || v.x != fx[corner >> 1] || v.y != fy[corner & 1]) return false;
    if (seen < i && (v.u != slot[seen]->u || v.v != slot[seen]->v)) return false;
  }
  const double xd[2] = {double(xs[0]) / kOne, double(xs[1]) / kOne}, yd[2] = {double(ys[0]) / kOne, double(ys[1]) / kOne};
  Plane u, v;
  GlyphCell cell;
  const bool glyph = OnGlyphGrid(slot, run, xs, ys, xd, yd, u, v, cell);
  if (!glyph &&
      (!FitUV(u, v, CornerFit(xs, ys, xd, yd, run.corner), first, CornerFit(xs, ys, xd, yd, run.corner + 3), second,
              run.steps) ||
       !(u.dx == run.steps[0] && u.dy == run.steps[1] && v.dx == run.steps[2] && v.dy == run.steps[3]))) {
    return false;
  }
  DrawShapedLikeLast(p, clip, run, xs, ys, u, v, glyph ? &cell : nullptr);
  return true;
}

}  // namespace

bool DrawRectangle(const PixelPipeline& p, const Rect& clip, const Vertex* const first[3], const Vertex* const second[3],
                   RectangleRun& run) {
  if (run.shaped && p.Uses(Shortcut::DrawLikeLast) && DrawLikeLast(p, clip, first, second, run)) return true;
  run.shaped = false;
  if (p.state.fill != FillMode::Solid) return false;
  const Vertex* const* tris[2] = {first, second};
  int64_t X[2][3], Y[2][3];
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < 3; ++i)
      if (!ToFixed(tris[t][i]->x, X[t][i]) || !ToFixed(tris[t][i]->y, Y[t][i])) return false;
    int64_t area = (X[t][1] - X[t][0]) * (Y[t][2] - Y[t][0]) - (X[t][2] - X[t][0]) * (Y[t][1] - Y[t][0]);
    if (Culled(p.state.cull, area)) return false;
  }
  int64_t x0 = std::min({X[0][0], X[0][1], X[0][2]}), x1 = std::max({X[0][0], X[0][1], X[0][2]});
  int64_t y0 = std::min({Y[0][0], Y[0][1], Y[0][2]}), y1 = std::max({Y[0][0], Y[0][1], Y[0][2]});
  // Each triangle holds three corners of the rectangle; the corner each lacks is opposite the other's.
  int missing[2];
  const Vertex* corner[4] = {};  // by 2 * (x is x1) + (y is y1)
  uint8_t codes[6];               // each slot's corner, the first triangle's then the second's
  for (int t = 0; t < 2; ++t) {
    unsigned seen = 0;
    for (int i = 0; i < 3; ++i) {
      const bool atX1 = X[t][i] == x1, atY1 = Y[t][i] == y1;
      if ((!atX1 && X[t][i] != x0) || (!atY1 && Y[t][i] != y0)) return false;
      const unsigned code = 2 * atX1 + atY1;
      if (seen & (1u << code)) return false;
      seen |= 1u << code;
      codes[3 * t + i] = uint8_t(code);
      const Vertex*& known = corner[code];
      if (known && known != tris[t][i] && !SameAttributes(*known, *tris[t][i])) return false;
      known = tris[t][i];
    }
    missing[t] = __builtin_ctz(~seen & 15u);
  }
  if (missing[0] + missing[1] != 3) return false;  // 0 with 3 or 1 with 2: opposite corners
  for (const Vertex* c : corner)
    if (c->rhw != first[0]->rhw) return false;
  if (p.state.shade == ShadeMode::Flat &&
      (first[0]->diffuse != second[0]->diffuse || first[0]->specular != second[0]->specular)) {
    return false;
  }

  const CornerFit fit(X[0], Y[0]);
  // The plane of the first triangle must give the second's own corner its attributes.
  const int m = missing[0];
  const Vertex& far = *corner[m];
  Primitive& prim = run.prim;
  bool planKnown = false;
  const bool onlyUV = OnlyUVVary(first, far);
  if (onlyUV) {
    // What SetPlanes and the corner check below give, without the attributes that cannot vary:
    // a fit of equal finite values is level (its steps 0, or -0, and its value theirs at every
    // finite point), and meets the far corner. A run of such rectangles with the same values
    // keeps those planes.
    const Vertex& v0 = *first[0];
    // z, rhw and colours by their bits: 0 and -0 compare equal but are not the same plane value.
    planKnown = p.Uses(Shortcut::RunPlanes) && run.valid && RunValues(v0, run);
    if (!planKnown) {
      prim = Primitive{};
      const AttributeValues base = ValuesOf(v0, false);
      const double zeros[3] = {0, 0, 0};
      const Plane level = fit(zeros);
      const auto planes = AttributePlanes(prim);
      for (int k = 0; k < kAttributes; ++k) {
        planes[k]->dx = level.dx, planes[k]->dy = level.dy;
        planes[k]->c = base.a[k] - level.dx * fit.x[0] - level.dy * fit.y[0];
      }
      prim.perspective = false;
      prim.diffuseConstant = prim.specularConstant = true;
      prim.diffuseValue = v0.diffuse;
      prim.specularValue = v0.specular;
      run.z = v0.z, run.rhw = v0.rhw, run.diffuse = v0.diffuse, run.specular = v0.specular;
    }
    run.valid = false;  // until this rectangle is prepared
    if (!FitUV(prim.u, prim.v, fit, first, CornerFit(X[1], Y[1]), second)) return false;
  } else {
    // Every plane the second triangle's own, bit for bit.
    run.valid = false;
    prim = Primitive{};
    SetPlanes(prim, first, 3, *first[0], p.state.shade, fit);
    Primitive own;
    SetPlanes(own, second, 3, *second[0], p.state.shade, CornerFit(X[1], Y[1]));
    const auto planes = AttributePlanes(prim), owns = AttributePlanes(own);
    for (int k = 0; k < kAttributes; ++k)
      if (!SamePlane(*planes[k], *owns[k]) || !ExactOverRectangle(*planes[k], x0, x1, y0, y1)) return false;
  }
  if (p.state.shade != ShadeMode::Flat && (far.diffuse != first[0]->diffuse)) prim.diffuseConstant = false;
  if (p.state.shade != ShadeMode::Flat && (far.specular != first[0]->specular)) prim.specularConstant = false;

  int64_t left, right, top, bottom;
  if (!Bound(prim, clip, x0, x1, y0, y1, left, right, top, bottom)) return true;
  if (planKnown) p.Took(Shortcut::RunPlanes, uint64_t((right - left) * (bottom - top)));
  if (planKnown && !run.drawn) {  // the run's colours fail the alpha test everywhere
    run.valid = true;
    RejectRectangle(p, left, right, top, bottom);
    return true;
  }
  const bool draws = p.Prepare(prim, planKnown);
  if (onlyUV) {
    // The next rectangle of the run may be shaped like this one (DrawLikeLast).
    run.valid = true;
    run.drawn = draws;
    run.shaped = true;
    std::copy(codes, codes + 6, run.corner);
    for (int i = 5; i >= 0; --i) run.firstSlot[codes[i]] = int8_t(i);
    run.farSlot = int8_t(3 + int(std::find(codes + 3, codes + 6, uint8_t(m)) - (codes + 3)));
    run.steps[0] = prim.u.dx, run.steps[1] = prim.u.dy, run.steps[2] = prim.v.dx, run.steps[3] = prim.v.dy;
    // Whether the run may draw glyph cells, and this one lies on the grids, its steps exact (OnGlyphGrid).
    const Vertex* const slot[6] = {first[0], first[1], first[2], second[0], second[1], second[2]};
    const int64_t xs[2] = {x0, x1}, ys[2] = {y0, y1};
    GlyphCell cell;
    run.onGrid = GlyphRun(p, prim, draws, &run.texels[0], &run.texels[1]) &&
                 OnTexelGrid(slot, codes, corner, run.texels[0], run.texels[1], xs, ys, &cell);
    if (run.onGrid) {
      // How its glyph cells' rows are shaded, the same for all of them: KnownRowsOf reads the
      // pipeline (fixed for the draw) and of prim its plan, multiplier and stage 0's point
      // sampling, which PointSamplesOnTexelCentres gives every cell from the pipeline, prim.minify
      // and prim.perspective. Only Prepare sets the plan, the multiplier, minify (JudgeFootprint,
      // steps not known) and perspective, and only here, once the run's shape is forgotten
      // (RectangleRun::shaped false above) and before it is found again, so they hold for every
      // rectangle DrawLikeLast draws in the run.
      run.knownRows = KnownRowsOf(p, prim, &run.rows);
      run.rows.pointSample = p.PointSamplesOnTexelCentres(prim);
    }
  }
  if (!draws) {
    RejectRectangle(p, left, right, top, bottom);
    return true;
  }
  ShadeRectangle(p, prim, left, right, top, bottom);
  return true;
}

void DrawTriangle(const PixelPipeline& p, const Rect& clip, const Vertex& a, const Vertex& b, const Vertex& c) {
  const Vertex* v[3] = {&a, &b, &c};
  int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i)
    if (!ToFixed(v[i]->x, X[i]) || !ToFixed(v[i]->y, Y[i])) return;
  // Positive: clockwise on screen (y grows downwards).
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (Culled(p.state.cull, area)) return;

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
