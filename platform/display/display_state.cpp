/*
 * Builds the display state on first use and registers a platform reset that sizes the screen from
 * the settings again while leaving the installed layout as it was.
 */
#include "display/display_state.h"

#include "runtime/platform_reset.h"
#include "runtime/settings.h"

namespace tw::display {
namespace {

void SizeFromSettings(Screen& screen) {
  const settings::Settings& s = settings::Get();
  screen.Reset(s.screenWidth, s.screenHeight);
}

void Reset() { SizeFromSettings(State().screen); }

}  // namespace

DisplayState& State() {
  static DisplayState* state = [] {
    platform::OnReset(platform::Layer::Display, Reset);
    auto* made = new DisplayState;
    SizeFromSettings(made->screen);
    return made;
  }();
  return *state;
}

}  // namespace tw::display
