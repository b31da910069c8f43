// Output merging: alpha blending, the colour write mask and the store into the target row.
//
// A blended channel is round((src * srcFactor + dst * dstFactor) / 255) saturated to 0..255 (the
// subtract ops clamp at 0 before rounding; min and max ignore the factors). With a target that
// has no alpha, destination alpha reads 255 and 255 is stored.
#pragma once

#include <cstdint>

#include "d3d9/raster/Fragments.h"
#include "d3d9/raster/RasterTypes.h"

namespace tw::d3d::raster {

struct BlendState {
  Blend src = Blend::One, dst = Blend::Zero;
  BlendOp op = BlendOp::Add;
  uint32_t factor = 0xFFFFFFFF;    // D3DRS_BLENDFACTOR
  uint32_t keepMask = 0;           // bits of the stored pixel that drawing keeps (write mask off)
  uint32_t destAlphaFill = 0;      // ORed into destination reads (0xFF000000 without target alpha)
  uint32_t forceAlpha = 0;         // ORed into stored pixels (0xFF000000 without target alpha)
};

// Merges the live pixels of f.color into `row` (the target's pixels from f.x0); returns how many.
using MergeFn = int (*)(const BlendState& state, const Fragments& f, uint32_t* row);

// Resolves BothSrcAlpha / BothInvSrcAlpha and picks the routine for the state.
MergeFn ChooseMerge(BlendState& state, bool blend);

// One pixel through the general blend; the span fast paths use it for their single colour.
uint32_t BlendPixel(const BlendState& state, uint32_t src, uint32_t dst);

}  // namespace tw::d3d::raster
