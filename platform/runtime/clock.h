// clock: the platform's millisecond clock (timeGetTime and the trace's time stamps). The host
// installs its source before WinMain: the virtual clock headless, a monotonic clock in a window.
#pragma once

#include <cstdint>

namespace tw::clock {

using Source = uint32_t (*)();

// Milliseconds; the 32-bit value wraps as the platform's does. 0 until a source is installed.
uint32_t Now();
void SetSource(Source source);

}  // namespace tw::clock
