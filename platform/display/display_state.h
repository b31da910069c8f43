// DisplayState: the display layer's process state, the screen and the window layout user installed.
#pragma once

#include "display/screen.h"
#include "display/window_layout.h"

namespace tw::display {

struct DisplayState {
  Screen screen;
  const WindowLayout* layout = nullptr;  // installed once by user; kept by a reset
};

// Made on first use, with a screen of the settings' size painted in the desktop colour (and so it is
// again after platform::Reset); never destroyed, so destructors at exit may still ask.
DisplayState& State();

}  // namespace tw::display
