#include "runtime/clock.h"

namespace tw::clock {
namespace {
Source g_source = nullptr;
}

uint32_t Now() { return g_source ? g_source() : 0; }
void SetSource(Source source) { g_source = source; }

}  // namespace tw::clock
