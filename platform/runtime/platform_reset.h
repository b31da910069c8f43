// platform::Reset: the whole platform back to the state of a process that has just started, in one
// call (tests, benchmarks). Each layer keeps its process state in one object of its own and, when
// it makes that object, registers how to reset it; the runtime layer, which every layer uses,
// runs those resets from the top layer down, so that a layer's reset may still use the layers
// below it (user deletes its window DCs through gdi, gdi unregisters its handles from the trace).
// The seams a higher layer installs in a lower one for the life of the process (user's window
// layout in display) stay; a layer that installs one per reset (a host as user's input source)
// takes it out in its own reset.
#pragma once

#include "runtime/settings.h"

namespace tw::platform {

// The layers above runtime that keep process state, bottom-up as docs/design.md orders them.
enum class Layer { Display, Text, Gdi, User, Host };

// Called by a layer when it makes its state object; `reset` returns that object to a fresh
// process's state.
void OnReset(Layer layer, void (*reset)());

// `settings` are in force from the start (so the screen is sized from them, as the entry does);
// then every registered layer is reset, top down; last the fault counters, the trace (closed
// without its exit line, every name forgotten, live counts zero), the clock source (none) and the
// cost counters (zero, their frame log closed).
void Reset(const settings::Settings& settings = {});

}  // namespace tw::platform
