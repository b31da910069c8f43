/*
 * Reads milliseconds from the source function held in the shared runtime state.
 */
#include "runtime/clock.h"

#include "runtime/runtime_state.h"

namespace tw::clock {

uint32_t Now() {
  Source source = runtime::State().clock;
  return source ? source() : 0;
}
void SetSource(Source source) { runtime::State().clock = source; }

}  // namespace tw::clock
