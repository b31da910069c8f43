// Plan names and the switch to the general plan; see plan.h.
#include "d3d9/raster/plan.h"

#include <atomic>

namespace tw::d3d::raster {
namespace {
// Atomic because the switch is process-wide, so one thread may set it while another reads it. The
// flag publishes no other data, so relaxed loads and stores are enough.
std::atomic<bool> forceGeneral{false};
}  // namespace

const char* PlanName(Plan plan) {
  switch (plan) {
    case Plan::General: return "General";
    case Plan::ConstantFill: return "ConstantFill";
    case Plan::ConstantBlend: return "ConstantBlend";
    case Plan::ConstantMerge: return "ConstantMerge";
    case Plan::Diffuse: return "Diffuse";
    case Plan::Textured: return "Textured";
    case Plan::TexturedModulate: return "TexturedModulate";
    case Plan::TexturedBlend: return "TexturedBlend";
    case Plan::TexturedModulateBlend: return "TexturedModulateBlend";
    case Plan::DepthTested: return "DepthTested";
  }
  // Reached only by a value outside the enum, such as Plan(10), since the cases name all ten
  // plans; a new plan needs its own case or it prints as "?".
  return "?";
}

void ForceGeneralPlan(bool force) { forceGeneral.store(force, std::memory_order_relaxed); }
bool GeneralPlanForced() { return forceGeneral.load(std::memory_order_relaxed); }

}  // namespace tw::d3d::raster
