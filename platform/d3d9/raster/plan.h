// The named plans a primitive is drawn by. PixelPipeline::ChoosePlan picks one per primitive
// from the compiled state and the primitive: the fast form its state and primitive allow, else
// General, which runs every state. Every fast plan gives General's pixels bit for bit.
#pragma once

#include <cstdint>

namespace tw::d3d::raster {

enum class Plan : uint8_t {
  General,        // interpolation, sampling, stages, tests and blend in runs of kChunk pixels
  ConstantFill,   // nothing varies across the primitive: its one colour stored
  ConstantBlend,  // ... blended SrcAlpha / InvSrcAlpha over the target
  ConstantMerge,  // ... merged by any other blend or write mask
  Diffuse,        // untextured, untested, unblended: the interpolated diffuse colour stored
  // Point-sampled (or linear at texel centres) affine texture with a constant diffuse colour,
  // no depth, an interval alpha test: copied, modulated, blended SrcAlpha / InvSrcAlpha, or both.
  Textured,
  TexturedModulate,
  TexturedBlend,
  TexturedModulateBlend,
};
inline constexpr int kPlanCount = 9;

const char* PlanName(Plan plan);

// While forced, every primitive is drawn by Plan::General (process-wide; for tests).
void ForceGeneralPlan(bool force);
bool GeneralPlanForced();

}  // namespace tw::d3d::raster
