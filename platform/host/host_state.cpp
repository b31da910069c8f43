/*
 * Keeps the host layer's shared state and, on a platform reset, drops the host and restores the
 * starting clock value.
 */
#include "host/host_state.h"

#include "host/harness_report.h"
#include "runtime/platform_reset.h"
#include "user/input_source.h"

namespace tw::host {
namespace {

void Reset() {
  HostState& state = State();
  state.current.reset();
  user::SetInputSource(nullptr);
  state.virtualNow = HeadlessHost::kStartTime;
  ClearProblems();
}

}  // namespace

HostState& State() {
  // The first call also registers Reset, just once.
  static HostState* state = [] {
    platform::OnReset(platform::Layer::Host, Reset);
    return new HostState;
  }();
  return *state;
}

}  // namespace tw::host
