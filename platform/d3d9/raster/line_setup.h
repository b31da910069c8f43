// Line and point setup.
//
// A line steps along its major axis one pixel centre at a time, from the pixel nearest its start
// towards the pixel nearest its end, taking on the minor axis the pixel nearest the line; the end
// pixel is drawn only with `lastPixel`. Attributes vary along the major axis. A point draws the one
// pixel whose centre is nearest to it.
#pragma once

#include "d3d9/raster/pixel_pipeline.h"
#include "d3d9/raster/raster_types.h"

namespace tw::d3d::raster {

// `flat` gives the colours under flat shading.
void DrawLine(const PixelPipeline& p, const Rect& clip, const Vertex& a, const Vertex& b, const Vertex& flat,
              bool lastPixel);
void DrawPoint(const PixelPipeline& p, const Rect& clip, const Vertex& v, const Vertex& flat);

}  // namespace tw::d3d::raster
