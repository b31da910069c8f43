/*
 * Makes the layer's single state on first use and empties it on a platform reset.
 */
#include "gdi/gdi_state.h"

#include "runtime/platform_reset.h"

namespace tw::gdi {
namespace {

void Reset() {
  GdiState& state = State();
  state.handles.Reset();
  // The table has just destroyed these objects, so the pointers to them must go as well.
  state.stock = {};
  state.defaultBitmap = nullptr;
}

}  // namespace

GdiState& State() {
  static GdiState* state = [] {
    platform::OnReset(platform::Layer::Gdi, Reset);
    return new GdiState;
  }();
  return *state;
}

}  // namespace tw::gdi
