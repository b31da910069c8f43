// VertexFormat: the layout of one vertex of a flexible vertex format (FVF) and its conversion
// into the rasterizer's vertices.
//
// D3DFVF_XYZRHW vertices are already in target pixels and pass through unchanged. Untransformed
// positions (D3DFVF_XYZ and the blend-weight forms, whose weights are skipped) go through
// world x view x projection and the viewport; a vertex behind the eye (w <= 0) collapses onto
// the eye's plane and is not clipped. With D3DRS_LIGHTING on, untransformed vertices are lit by no
// light: the colour is the ambient term (D3DRS_AMBIENT times the ambient source) plus the emissive
// source, alpha the diffuse source's, the sources chosen by the *MATERIALSOURCE states (the
// material itself is black). Absent colours read as the platform's: diffuse 0xFFFFFFFF,
// specular 0; the first texture coordinate set feeds (u, v).
#pragma once

#include <cmath>
#include <cstdint>

#include <d3d9.h>

#include "d3d9/raster/raster_types.h"

namespace tw::d3d {

struct DeviceState;

// The box of a draw's converted positions: the least and greatest x and y. A NaN coordinate takes
// no part; with no vertex (or only NaN ones) the box is empty (left > right, top > bottom).
struct VertexBounds {
  float left = HUGE_VALF, top = HUGE_VALF, right = -HUGE_VALF, bottom = -HUGE_VALF;
};

class VertexFormat {
 public:
  // False for a format without a position, or with bits the platform does not define.
  static bool Decode(DWORD fvf, VertexFormat* out);

  UINT Size() const { return size_; }
  bool PreTransformed() const { return rhw_; }

  // Converts `count` vertices, one every `stride` bytes from `data`, into `out`, and gives the
  // box of the converted positions.
  void Convert(const uint8_t* data, UINT stride, UINT count, const DeviceState& state, raster::Vertex* out,
               VertexBounds* bounds) const;

 private:
  UINT size_ = 0;
  bool rhw_ = false;
  int diffuse_ = -1, specular_ = -1, texcoord_ = -1;  // byte offsets, -1 when absent
};

}  // namespace tw::d3d
