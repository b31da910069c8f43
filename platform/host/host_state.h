// HostState: the host layer's process state, the host in force and the headless virtual clock.
#pragma once

#include <cstdint>
#include <memory>

#include "host/headless_host.h"
#include "host/host.h"

namespace tw::host {

struct HostState {
  std::unique_ptr<Host> current;  // installed as user's input source
  uint32_t virtualNow = HeadlessHost::kStartTime;
};

// Made on first use (registered with platform::Reset, which takes the host out); never destroyed.
HostState& State();

}  // namespace tw::host
