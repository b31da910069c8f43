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
  // An affine texture, point sampled or linearly filtered, with a constant diffuse colour and an
  // interval alpha test: copied, modulated, blended SrcAlpha / InvSrcAlpha, or both.
  Textured,
  TexturedModulate,
  TexturedBlend,
  TexturedModulateBlend,
  // Depth tested (and written), no alpha test, colours by one of the plans above: each row's
  // depth is tested first, and a row where every pixel passes is written and shaded by that plan;
  // a row with a failing pixel is the general plan's.
  DepthTested,
};
inline constexpr int kPlanCount = 10;

const char* PlanName(Plan plan);

// While forced, every primitive is drawn by Plan::General (process-wide; for tests).
void ForceGeneralPlan(bool force);
bool GeneralPlanForced();

}  // namespace tw::d3d::raster
