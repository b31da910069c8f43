// TextState: the text layer's process state, the font engine (its private fonts and its fonts).
#pragma once

#include "text/font_source.h"

namespace tw::text {

struct TextState {
  FontSource fonts;
};

// Made on first use (registered with platform::Reset); destroyed at exit. Fonts still held then
// keep their faces (see RealizedFont).
TextState& State();

}  // namespace tw::text
