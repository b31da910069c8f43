/*
 * Keeps the runtime layer's one state object and, apart from it, a table with one reset function
 * per layer. A layer fills its slot through OnReset; Reset puts the new settings in force, runs
 * the filled slots and then clears the runtime's own state, which the layer resets may still use.
 */
#include "runtime/runtime_state.h"

#include <array>

#include "runtime/counters.h"
#include "runtime/platform_reset.h"
#include "runtime/trace.h"

namespace tw::runtime {

RuntimeState& State() {
  static RuntimeState* state = new RuntimeState;
  return *state;
}

}  // namespace tw::runtime

namespace tw::platform {
namespace {

constexpr size_t kLayers = static_cast<size_t>(Layer::Host) + 1;

// Wiring, not state: a layer registers once, when it makes its state object.
std::array<void (*)(), kLayers>& Resets() {
  static std::array<void (*)(), kLayers> resets{};
  return resets;
}

}  // namespace

void OnReset(Layer layer, void (*reset)()) { Resets()[static_cast<size_t>(layer)] = reset; }

void Reset(const settings::Settings& settings) {
  runtime::RuntimeState& state = runtime::State();
  state.settings = settings;
  state.faultCalls.clear();
  const auto& resets = Resets();
  // The test decrements after comparing, so the unsigned index runs from Host (4) down to Display
  // (0) and stops without wrapping.
  for (size_t layer = kLayers; layer-- > 0;)
    if (resets[layer]) resets[layer]();
  trace::detail::CallStack& calls = trace::detail::callStack;
  // The file must be closed before the assignment below overwrites the only pointer to it used
  // here.
  if (calls.file) std::fclose(calls.file);
  calls = trace::detail::CallStack();
  state.trace = runtime::TraceState();
  state.clock = nullptr;
  counters::Open("");
  counters::Reset();
}

}  // namespace tw::platform
