// x11_watch: what ends the window host's X window from outside: the X server going away, another
// client destroying the window, an X error on it. Xlib's own handlers end the process with exit 1
// and a message of their own; these note it instead, or, where Xlib leaves no way back (the
// connection is gone), end the run themselves with one line.
#pragma once

#include <string>

struct SDL_Window;
union SDL_Event;

namespace tw::host::x11 {

// Installs the handlers when SDL runs on X11 (after SDL_Init); `onDisplayGone` is called with the
// display's name when the connection ends, and must not return.
void Install(void (*onDisplayGone)(const std::string& displayName));

// Installs the handlers again where SDL may have put others in their place (it does so around
// some of its own requests, not always restoring them).
void Rearm();

// SDL_DestroyWindow, then a round trip to the server under these handlers: errors about the window
// (destroyed elsewhere already) arrive now, not in SDL_Quit after SDL has put Xlib's back.
void DestroyWindow(SDL_Window* window);

// The first X error since Install, as Xlib names it; "" when there was none.
std::string FirstError();

// Whether `event` (SDL's window-system event) tells that `window`'s X window was destroyed.
bool Destroyed(const SDL_Event& event, SDL_Window* window);

}  // namespace tw::host::x11
