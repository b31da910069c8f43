// Depth test and write on D16, D24S8 / D24X8 (depth in the upper 24 bits, the low byte never
// changed) and D32. Depth z in [0, 1] (clamped) is stored as round(z * (2^bits - 1)).
#pragma once

#include <cstdint>

#include "d3d9/raster/fragments.h"
#include "d3d9/raster/raster_types.h"

namespace tw::d3d::raster {

// z scaled to the format's integer range.
uint32_t QuantizeDepth(double z, DepthFormat format);
double DepthScale(DepthFormat format);

// Tests f.depth against the buffer, clearing f.live where the test fails.
using DepthTestFn = void (*)(const DepthBuffer& buffer, Fragments& f);
// Stores f.depth for the live pixels.
using DepthWriteFn = void (*)(const DepthBuffer& buffer, const Fragments& f);

DepthTestFn ChooseDepthTest(DepthFormat format, CompareFunc func);
DepthWriteFn ChooseDepthWrite(DepthFormat format);

// Whether each of the n depths passes against the stored depth of row y from column x0.
using DepthRowTestFn = bool (*)(const DepthBuffer& buffer, int y, int x0, int n, const uint32_t* depths);
// Stores n depths in row y from column x0 (the stencil byte of D24S8 kept).
using DepthRowWriteFn = void (*)(const DepthBuffer& buffer, int y, int x0, int n, const uint32_t* depths);

// Null for CompareFunc::Always (no test), as ChooseDepthTest.
DepthRowTestFn ChooseDepthRowTest(DepthFormat format, CompareFunc func);
DepthRowWriteFn ChooseDepthRowWrite(DepthFormat format);

}  // namespace tw::d3d::raster
