/*
 * Puts handlers of its own in place of Xlib's process-wide ones, so that an X error is noted and a
 * lost connection goes to the host's callback. Installation comes first and takes effect only on
 * SDL's x11 driver; until then rearming does nothing. Without X11 support in SDL, stubs keep the
 * same interface and only the window's destruction does any work.
 */
#include "host/x11_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace tw::host::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

void (*displayGone)(const std::string&) = nullptr;
bool installed = false;
char firstError[160];  // filled inside Xlib's callback: no allocation there

int OnError(Display* display, XErrorEvent* e) {
  // An empty first byte means no error yet; later errors do not overwrite the first.
  if (!firstError[0]) {
    char text[120] = "";
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::snprintf(firstError, sizeof firstError, "%s (request %d)", text[0] ? text : "unknown error", int(e->request_code));
  }
  return 0;
}

int OnIoError(Display* display) {
  const char* name = DisplayString(display);
  if (displayGone) displayGone(name ? name : "");
  return 0;  // not reached: displayGone ends the process
}

}  // namespace

void Install(void (*onDisplayGone)(const std::string&)) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  displayGone = onDisplayGone;
  firstError[0] = '\0';
  // Set before the call below, which returns at once while this is false.
  installed = true;
  Rearm();
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // DestroyNotify comes this way
}

void Rearm() {
  if (!installed) return;
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnIoError);
}

void DestroyWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Fetched before the window is destroyed, since SDL cannot be asked about it afterwards.
  Display* display = installed && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.display : nullptr;
  Rearm();
  SDL_DestroyWindow(window);
  if (!display) return;
  // SDL may have changed the handlers while destroying the window; the sync must deliver its
  // errors to these.
  Rearm();
  XSync(display, False);
}

std::string FirstError() { return firstError; }

bool Destroyed(const SDL_Event& event, SDL_Window* window) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11 || !window)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Other windows' DestroyNotify events can arrive here too, so the X window ids must match.
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
         info.info.x11.window == x.xdestroywindow.window;
}
#else
void Install(void (*)(const std::string&)) {}
void Rearm() {}
void DestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }
std::string FirstError() { return ""; }
bool Destroyed(const SDL_Event&, SDL_Window*) { return false; }
#endif

}  // namespace tw::host::x11
