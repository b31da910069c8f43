#include "text/text_state.h"

#include "runtime/platform_reset.h"

namespace tw::text {
namespace {
void Reset() { State().fonts.Reset(); }
}  // namespace

TextState& State() {
  // Destroyed at exit, which gives fontconfig back all its memory (its patterns hold offsets, not
  // pointers, so a leak checker cannot follow them from a config that is never destroyed).
  static bool registered = (platform::OnReset(platform::Layer::Text, Reset), true);
  static TextState state;
  (void)registered;
  return state;
}

}  // namespace tw::text
