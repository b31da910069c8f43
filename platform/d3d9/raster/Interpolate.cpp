// Interpolation; see Interpolate.h.
#include "d3d9/raster/Interpolate.h"

#include <algorithm>
#include <cmath>

#include "d3d9/raster/ColorMath.h"

namespace tw::d3d::raster {

// True only when every rhw is finite and positive and at least one differs from the first. Equal
// values make the division by w cancel out, so plain linear interpolation gives the same result.
bool NeedsPerspective(const Vertex* const* v, int count) {
  bool differ = false;
  for (int i = 0; i < count; ++i) {
    // Written as a negated comparison so that a NaN is caught as well as zero and negative values.
    if (!(v[i]->rhw > 0) || !std::isfinite(v[i]->rhw)) return false;
    if (v[i]->rhw != v[0]->rhw) differ = true;
  }
  return differ;
}

// Colours and texture coordinates are premultiplied by rhw because only attribute/w is linear
// across the screen; z and rhw are already linear and stay as they are. Each colour's four slots
// run from the top byte down.
AttributeValues ValuesOf(const Vertex& v, bool perspective) {
  double w = perspective ? v.rhw : 1.0;
  AttributeValues out;
  out.a[0] = v.z;
  out.a[1] = v.rhw;
  out.a[2] = v.u * w;
  out.a[3] = v.v * w;
  for (int c = 0; c < 4; ++c) {
    out.a[4 + c] = Channel(v.diffuse, 24 - 8 * c) * w;
    out.a[8 + c] = Channel(v.specular, 24 - 8 * c) * w;
  }
  return out;
}

namespace {

// NaN and negatives give 0. Clamping comes before the cast because converting an out-of-range
// double is undefined; 127.5 becomes 128.
inline uint32_t ToChannel(double value) {
  if (!(value > 0)) return 0;
  return value >= 254.5 ? 255u : uint32_t(value + 0.5);
}

// Per-pixel 1/rhw for f's pixels (perspective primitives).
void InverseW(const Primitive& prim, const Fragments& f, double* inv) {
  double w = prim.rhw.At(f.x0, f.y);
  for (int k = 0; k < f.n; ++k, w += prim.rhw.dx) inv[k] = w != 0 ? 1.0 / w : 0.0;
}

void Channels(const Plane* planes, const Primitive& prim, const Fragments& f, const double* inv, uint32_t* out) {
  double start[4];
  for (int c = 0; c < 4; ++c) start[c] = planes[c].At(f.x0, f.y);
  for (int k = 0; k < f.n; ++k) {
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c) {
      double value = start[c] + planes[c].dx * k;
      if (inv) value *= inv[k];
      // The first plane ends in the top byte, matching the slot order set up by ValuesOf.
      word = word << 8 | ToChannel(value);
    }
    out[k] = word;
  }
}

}  // namespace

void InterpolateUV(const Primitive& prim, Fragments& f) {
  double u = prim.u.At(f.x0, f.y), v = prim.v.At(f.x0, f.y);
  if (prim.perspective) {
    double inv[kChunk];
    InverseW(prim, f, inv);
    for (int k = 0; k < f.n; ++k) {
      f.u[k] = (u + prim.u.dx * k) * inv[k];
      f.v[k] = (v + prim.v.dx * k) * inv[k];
    }
  } else {
    for (int k = 0; k < f.n; ++k) {
      f.u[k] = u + prim.u.dx * k;
      f.v[k] = v + prim.v.dx * k;
    }
  }
}

void InterpolateColors(const Primitive& prim, Fragments& f) {
  double inv[kChunk];
  // With both colours constant the array stays unfilled, which is fine since Channels, its only
  // reader, is then not called.
  if (prim.perspective && !(prim.diffuseConstant && prim.specularConstant)) InverseW(prim, f, inv);
  const double* w = prim.perspective ? inv : nullptr;
  if (prim.diffuseConstant) std::fill(f.diffuse, f.diffuse + f.n, prim.diffuseValue);
  else Channels(prim.diffuse, prim, f, w, f.diffuse);
  if (prim.specularConstant) std::fill(f.specular, f.specular + f.n, prim.specularValue);
  else Channels(prim.specular, prim, f, w, f.specular);
}

void InterpolateDepth(const Primitive& prim, Fragments& f, double scale) {
  double z = prim.z.At(f.x0, f.y);
  for (int k = 0; k < f.n; ++k) {
    double d = z + prim.z.dx * k;
    // Clamps to 0..1, with NaN falling to 0; a depth of 0.5 at scale 65535 is then stored as
    // 32768.
    d = d > 0 ? (d < 1 ? d : 1) : 0;
    f.depth[k] = uint32_t(d * scale + 0.5);
  }
}

}  // namespace tw::d3d::raster
