// Shortcut names and switches; see shortcuts.h.
#include "d3d9/raster/shortcuts.h"

#include <atomic>

#include "d3d9/raster/plan.h"

namespace tw::d3d::raster {
namespace {
// Keeps one process-wide mask of the enabled shortcuts, bit i for Shortcut(i), all set at the
// start, and maps shortcuts to names and back. EnableShortcut and EnableShortcuts change the mask;
// ShortcutsOn reports it, or 0 while the general plan is forced, without touching it, so the
// switches hold again once the forcing ends.
std::atomic<uint32_t> enabled{kAllShortcuts};
}  // namespace

const char* ShortcutName(Shortcut s) {
  switch (s) {
    case Shortcut::RectangleFit: return "RectangleFit";
    case Shortcut::DrawLikeLast: return "DrawLikeLast";
    case Shortcut::RunPlanes: return "RunPlanes";
    case Shortcut::WholeTexels: return "WholeTexels";
    case Shortcut::PendingClear: return "PendingClear";
    case Shortcut::InPlaceRows: return "InPlaceRows";
    case Shortcut::TexelRowRuns: return "TexelRowRuns";
    case Shortcut::ConsecutiveRows: return "ConsecutiveRows";
    case Shortcut::ConsecutiveBound: return "ConsecutiveBound";
    case Shortcut::AxisColumns: return "AxisColumns";
    case Shortcut::FilteredRowCache: return "FilteredRowCache";
    case Shortcut::FilterNearTexels: return "FilterNearTexels";
    case Shortcut::WholeLastBlock: return "WholeLastBlock";
    case Shortcut::PlainShade: return "PlainShade";
    case Shortcut::TailPairs: return "TailPairs";
    case Shortcut::ClearRuns: return "ClearRuns";
    case Shortcut::CopyRows: return "CopyRows";
    case Shortcut::GlyphCells: return "GlyphCells";
    case Shortcut::NonZeroAlpha: return "NonZeroAlpha";
  }
  // Reached only for a value that is no enumerator.
  return "?";
}

bool ShortcutByName(const std::string& name, Shortcut* out) {
  // Counting from 0 relies on the enumerators being numbered without gaps. *out is written only on
  // an exact match.
  for (int i = 0; i < kShortcutCount; ++i)
    if (name == ShortcutName(Shortcut(i))) {
      *out = Shortcut(i);
      return true;
    }
  return false;
}

std::string ShortcutNames() {
  std::string names;
  for (int i = 0; i < kShortcutCount; ++i) names += std::string(i ? ", " : "") + ShortcutName(Shortcut(i));
  return names;
}

void EnableShortcut(Shortcut s, bool on) {
  // PendingClear, for example, is number 4, so its bit is 0x10. The atomic OR and AND keep two
  // threads that switch different shortcuts from undoing each other's change.
  const uint32_t bit = uint32_t(1) << int(s);
  if (on) enabled.fetch_or(bit, std::memory_order_relaxed);
  else enabled.fetch_and(~bit, std::memory_order_relaxed);
}

void EnableShortcuts(uint32_t mask) { enabled.store(mask & kAllShortcuts, std::memory_order_relaxed); }

uint32_t ShortcutsOn() { return GeneralPlanForced() ? 0 : enabled.load(std::memory_order_relaxed); }

}  // namespace tw::d3d::raster
