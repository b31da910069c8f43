// Output merging: alpha blending, the colour write mask and the store into the target row.
//
// A blended channel is round((src * srcFactor + dst * dstFactor) / 255) saturated to 0..255 (the
// subtract ops clamp at 0 before rounding; min and max ignore the factors). With a target that
// has no alpha, destination alpha reads 255 and 255 is stored.
#pragma once

#include <cstdint>

#include "d3d9/raster/fragments.h"
#include "d3d9/raster/raster_types.h"

namespace tw::d3d::raster {

// Fills out[k] with the four 8-bit factors for source s[k] over destination d[k].
using BlendFactorFn = void (*)(const uint32_t* s, const uint32_t* d, uint32_t constant, int n, uint32_t* out);

struct BlendState {
  Blend src = Blend::One, dst = Blend::Zero;
  BlendOp op = BlendOp::Add;
  uint32_t factor = 0xFFFFFFFF;    // D3DRS_BLENDFACTOR
  uint32_t keepMask = 0;           // bits of the stored pixel that drawing keeps (write mask off)
  uint32_t destAlphaFill = 0;      // ORed into destination reads (0xFF000000 without target alpha)
  uint32_t forceAlpha = 0;         // ORed into stored pixels (0xFF000000 without target alpha)
  BlendFactorFn srcFactor = nullptr, dstFactor = nullptr;  // set by ChooseMerge
};

// Merges the live pixels of f.color into `row` (the target's pixels from f.x0); returns how many.
using MergeFn = int (*)(const BlendState& state, const Fragments& f, uint32_t* row);

// Resolves BothSrcAlpha / BothInvSrcAlpha, sets the factor routines and picks the merge routine.
MergeFn ChooseMerge(BlendState& state, bool blend);

}  // namespace tw::d3d::raster
