// Interpolation: per-vertex attributes to planes (setup side) and planes to per-pixel values
// (span side). Colour channels round to nearest and clamp to 0..255.
#pragma once

#include <array>
#include <cstdint>

#include "d3d9/raster/fragments.h"
#include "d3d9/raster/primitive.h"
#include "d3d9/raster/raster_types.h"

namespace tw::d3d::raster {

// Attribute values of one vertex in plane order: z, rhw, u, v, diffuse a r g b, specular a r g b.
constexpr int kAttributes = 12;
struct AttributeValues {
  double a[kAttributes];
};

// Whether the vertices need perspective-correct interpolation (their rhw differ, all positive).
bool NeedsPerspective(const Vertex* const* v, int count);

AttributeValues ValuesOf(const Vertex& v, bool perspective);

// prim's planes in ValuesOf's order.
inline std::array<Plane*, kAttributes> AttributePlanes(Primitive& prim) {
  return {&prim.z, &prim.rhw, &prim.u, &prim.v, &prim.diffuse[0], &prim.diffuse[1], &prim.diffuse[2], &prim.diffuse[3],
          &prim.specular[0], &prim.specular[1], &prim.specular[2], &prim.specular[3]};
}

// Sets prim's planes: fit(values of every vertex for one attribute) -> Plane. Colours come from
// `flat` under flat shading and are marked constant when they do not vary.
template <class Fit>
void SetPlanes(Primitive& prim, const Vertex* const* v, int count, const Vertex& flat, ShadeMode shade, Fit fit) {
  prim.perspective = NeedsPerspective(v, count);
  AttributeValues values[3];
  for (int i = 0; i < count; ++i) values[i] = ValuesOf(*v[i], prim.perspective);
  const auto planes = AttributePlanes(prim);
  bool flatShade = shade == ShadeMode::Flat;
  prim.diffuseConstant = prim.specularConstant = true;
  for (int i = 1; i < count; ++i) {
    if (v[i]->diffuse != v[0]->diffuse) prim.diffuseConstant = flatShade;
    if (v[i]->specular != v[0]->specular) prim.specularConstant = flatShade;
  }
  prim.diffuseValue = flatShade ? flat.diffuse : v[0]->diffuse;
  prim.specularValue = flatShade ? flat.specular : v[0]->specular;
  for (int k = 0; k < kAttributes; ++k) {
    double a[3];
    for (int i = 0; i < count; ++i) a[i] = values[i].a[k];
    *planes[k] = fit(a);
  }
}

// Fills f.u and f.v for f's pixels.
void InterpolateUV(const Primitive& prim, Fragments& f);
// Fills f.diffuse and f.specular.
void InterpolateColors(const Primitive& prim, Fragments& f);
// Fills f.diffuse only, as InterpolateColors does.
void InterpolateDiffuse(const Primitive& prim, Fragments& f);
// The diffuse colours InterpolateDiffuse gives pixels x0 <= x < x1 of row y in runs of kChunk
// pixels from x0 (the general plan's runs), each (colour & mask) | fill, to out[x - x0].
void InterpolateDiffuseRow(const Primitive& prim, int y, int x0, int x1, uint32_t mask, uint32_t fill, uint32_t* out);
// Fills f.depth with z scaled by `scale` (the depth format's largest value), rounded.
void InterpolateDepth(const Primitive& prim, Fragments& f, double scale);
// The depths InterpolateDepth gives pixels x0 <= x < x1 of row y in runs of kChunk pixels from
// x0, to out[x - x0].
void InterpolateDepthRow(const Primitive& prim, int y, int x0, int x1, double scale, uint32_t* out);

}  // namespace tw::d3d::raster
