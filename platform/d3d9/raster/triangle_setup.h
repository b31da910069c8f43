// Triangle setup: culling, fill mode, exact fixed-point edges and the top-left rule.
//
// Vertex positions snap to 1/256 pixel. A pixel is inside when its centre (x, y) gives every edge
// function a positive value, or zero on a top or left edge (see rasterizer.h); the test is exact
// integer arithmetic, so two triangles sharing an edge never both draw, nor both miss, a pixel on it.
#pragma once

#include "d3d9/raster/pixel_pipeline.h"
#include "d3d9/raster/raster_types.h"
#include "d3d9/raster/textured_rows.h"

namespace tw::d3d::raster {

// Draws the triangle (a, b, c) in the state's cull and fill modes; `a` gives the flat colour.
void DrawTriangle(const PixelPipeline& p, const Rect& clip, const Vertex& a, const Vertex& b, const Vertex& c);

// Draws two triangles that split an axis-aligned rectangle along a diagonal as one rectangle
// when that gives the same pixels: solid fill, neither culled, corners shared with the same
// attributes, equal rhw, the second triangle's planes (fitted through its own corners) the
// first's bit for bit, and the values of each plane but u and v exact at every pixel centre, so
// that no pixel's value depends on where its row's span starts (a triangle's spans start at the
// diagonal; u and v are taken from fixed anchors, fragments.h).
// Returns false (drawing nothing) otherwise.
// By the top-left rule the pair owns exactly the centres in [x0, x1) x [y0, y1).
//
// `run` carries setup from one rectangle of a draw to the next: a run of rectangles whose corners
// differ only in position, u and v (glyph quads) share their other planes and their plan.
struct RectangleRun {
  bool valid = false;  // prim holds the last such rectangle's planes and prepared plan
  bool drawn = false;  // ... and Prepare found that it draws
  float z = 0, rhw = 0;
  uint32_t diffuse = 0, specular = 0;
  Primitive prim;
  // The last such rectangle's shape, when it was prepared: the corner in each of its six slots
  // (the first triangle's, then the second's; 2 * (x is x1) + (y is y1)), the first slot of each
  // corner, the second triangle's slot of the corner the first lacks, and its u and v planes'
  // steps. A next rectangle shaped the same needs neither its corners sorted nor its footprint
  // judged again.
  bool shaped = false;
  uint8_t corner[6] = {};
  int8_t firstSlot[4] = {};
  int8_t farSlot = 0;
  double steps[4] = {};  // u.dx, u.dy, v.dx, v.dy
  // ... of a glyph cell on the pixel and texel grids, in a run that may draw glyph cells from a
  // texture texels[0] x texels[1] (OnGlyphGrid)
  bool onGrid = false;
  double texels[2] = {};
  // ... and then how the run's glyph cells are shaded: the ConsecutiveRows path's settings, found
  // when onGrid is (KnownRowsOf; `knownRows` false when the run's plan shades no texels).
  bool knownRows = false;
  KnownRows rows;
};
bool DrawRectangle(const PixelPipeline& p, const Rect& clip, const Vertex* const first[3], const Vertex* const second[3],
                   RectangleRun& run);

}  // namespace tw::d3d::raster
