// Triangle setup: culling, fill mode, exact fixed-point edges and the top-left rule.
//
// Vertex positions snap to 1/256 pixel. A pixel is inside when its centre (x, y) gives every edge
// function a positive value, or zero on a top or left edge (see Rasterizer.h); the test is exact
// integer arithmetic, so two triangles sharing an edge never both draw, nor both miss, a pixel on it.
#pragma once

#include "d3d9/raster/PixelPipeline.h"
#include "d3d9/raster/RasterTypes.h"

namespace tw::d3d::raster {

// Draws the triangle (a, b, c) in the state's cull and fill modes; `a` gives the flat colour.
void DrawTriangle(const PixelPipeline& p, const Rect& clip, const Vertex& a, const Vertex& b, const Vertex& c);

}  // namespace tw::d3d::raster
