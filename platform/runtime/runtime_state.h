// RuntimeState: everything the runtime layer keeps for the process (the settings in force, the
// fault counters, the trace and the clock source), in one object that platform::Reset puts back.
// Only runtime's own files see it; the other layers go through settings, faults, trace and clock.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "runtime/clock.h"
#include "runtime/settings.h"

namespace tw::runtime {

// The trace's file and open calls are trace::detail::callStack (runtime/trace.h), read inline by
// every call.
struct TraceState {
  std::string path;
  int writeError = 0;  // errno of the first write that failed
  int liveGdi = 0;
  int liveCom = 0;
  std::unordered_map<const void*, std::string> names;  // registered handles and COM pointers
  std::unordered_map<std::string, int> counters;       // per kind, for "HDC#3"
};

struct RuntimeState {
  settings::Settings settings;
  std::unordered_map<std::string, uint32_t> faultCalls;  // calls of each operation so far
  TraceState trace;
  clock::Source clock = nullptr;
};

// Made on first use and never destroyed, so that destructors running at exit may still trace.
RuntimeState& State();

}  // namespace tw::runtime
