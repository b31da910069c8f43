/*
 * Runs the program against a real SDL window and the real clock. WaitForInput is the centre: each
 * round it matches the SDL window to the program's window, repaints if the screen has changed,
 * plays script commands that are due, and turns SDL events into input, until something reached the
 * program or its main window is gone. Start has to succeed first. Once lost_ holds a reason,
 * drawing stops and teardown leaves SDL alone.
 */
#include "host/sdl_host.h"

#include <SDL.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/x11_watch.h"

#include "display/screen.h"
#include "runtime/clock.h"
#include "runtime/codepage.h"
#include "runtime/counters.h"
#include "runtime/quote.h"
#include "runtime/trace.h"
#include "runtime/settings.h"
#include "user/input.h"
#include "user/user_internal.h"
#include "user/window_manager.h"

namespace tw::host {
namespace {

// Relies on SDL key codes for letters, digits and F1 to F12 running in sequence, so an offset from
// the first is enough. Handle drops keys that give 0.
UINT VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return UINT('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return UINT('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return UINT(VK_F1 + (key - SDLK_F1));
  switch (key) {
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    default: return 0;
  }
}

}  // namespace

SdlHost::SdlHost() = default;

SdlHost::~SdlHost() { Finish(); }

// The cast keeps the low 32 bits, so the value wraps after about 49.7 days; callers must compare
// times by signed difference. 12 s and 345678901 ns give 12345.
uint32_t SdlHost::Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

bool SdlHost::Start(std::string* error) {
  const settings::Settings& s = settings::Get();
  haveScript_ = !s.script.empty() || !s.scriptPath.empty();
  // Loaded before SDL starts, so a bad script fails with nothing to undo.
  if (haveScript_ && !LoadScript(&script_, error)) return false;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = std::string("TEXTWAYS_HOST=window: no usable display (") + SDL_GetError() + ")";
    return false;
  }
  // Set before the driver is checked, so that Finish shuts SDL down when the driver is refused.
  // next_ is still 0 then, and no commands are reported as left.
  started_ = true;
  // Without a reachable X or Wayland server SDL settles on a driver that shows nothing; that is
  // no display, unless SDL_VIDEODRIVER asked for the offscreen driver. The dummy driver has no
  // window surface at all: asked for or not, a program would run with nothing shown.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!driver || !std::strcmp(driver, "dummy") || (!std::strcmp(driver, "offscreen") && !(asked && *asked))) {
    auto shown = [](const char* name) {
      const char* v = std::getenv(name);
      return std::string(name) + (v ? "=" + Quoted(v) : std::string(" unset"));
    };
    *error = "TEXTWAYS_HOST=window: no usable display (" + shown("DISPLAY") + ", " + shown("WAYLAND_DISPLAY") +
             (asked && *asked ? ", SDL_VIDEODRIVER=" + Quoted(asked) : std::string()) + "; SDL found only its " +
             Quoted(driver ? driver : "none") + " video driver)";
    Finish();
    return false;
  }
  x11::Install(&SdlHost::DisplayGone);
  clock::SetSource(&SdlHost::Now);
  dueAt_ = Now();
  return true;
}

// Xlib gives no way back from a lost connection: the trace and the frame log end here.
void SdlHost::DisplayGone(const std::string& displayName) {
  trace::Close();
  counters::Close();
  std::fprintf(stderr, "textways: TEXTWAYS_HOST=window: the display went away (the X server %s closed the connection)\n",
               Quoted(displayName).c_str());
  // _exit flushes no stdio buffers and runs no exit handlers, so open output streams are flushed
  // here.
  std::fflush(nullptr);
  _exit(kLostExitCode);
}

// The first reason is kept: an event and an X error can both tell of the same loss, and the
// program should be closed once.
void SdlHost::Lose(const std::string& why) {
  if (!lost_.empty()) return;
  lost_ = "TEXTWAYS_HOST=window: " + why;
  user::input::Close();
}

// May run twice, by call and from the destructor: the first run clears window_ and started_, which
// leaves the second nothing to do.
void SdlHost::Finish() {
  if (started_ && haveScript_) ReportCommandsLeft(script_, next_);
  // A window lost from outside is left to the end of the process: SDL's teardown would make
  // requests about it whose errors reach Xlib's own handler, which ends the process.
  if (window_ && lost_.empty()) x11::DestroyWindow(window_);
  window_ = nullptr;
  if (started_ && lost_.empty()) SDL_Quit();
  started_ = false;
}

void SdlHost::Sync() {
  if (!lost_.empty()) return;  // nothing to show it in
  HWND main = user::input::MainWindow();
  display::WindowGeometry g{};
  bool have = main && display::GetGeometry(main, &g) && g.visible;
  if (!have) {
    if (window_ && !hidden_) SDL_HideWindow(window_);
    hidden_ = true;
    return;
  }
  int w = g.client.right - g.client.left, h = g.client.bottom - g.client.top;
  if (w <= 0 || h <= 0) return;
  if (!window_) {
    user::Window* win = user::WindowManager::Instance().Find(main);
    std::string title = win ? codepage::Utf16ToUtf8(win->title) : std::string();
    window_ = SDL_CreateWindow(title.c_str(), g.client.left, g.client.top, w, h, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window_) {
      std::fprintf(stderr, "textways: SDL window: %s\n", SDL_GetError());
      return;
    }
    // A new or resized window needs painting even if the screen has not changed, so the remembered
    // generation is reset to differ from the current one.
    shownGeneration_ = 0;
    hidden_ = false;
  } else if (w != shownWidth_ || h != shownHeight_) {
    SDL_SetWindowSize(window_, w, h);
    shownGeneration_ = 0;
  }
  // Shown again only after the program hid it: a window the user minimised stays minimised.
  if (hidden_) {
    SDL_ShowWindow(window_);
    hidden_ = false;
  }
  shownWidth_ = w;
  shownHeight_ = h;
  if (display::Screen::Instance().Generation() != shownGeneration_) Present();
}

// Copies the client area's part of the screen to the window's top left corner. SDL clips what lies
// off the screen: with client.left at -10 the copy starts at column 10, and the fill colour shows
// in the first ten.
void SdlHost::Present() {
  if (!lost_.empty()) return;
  HWND main = user::input::MainWindow();
  display::WindowGeometry g{};
  if (!window_ || !main || !display::GetGeometry(main, &g)) return;
  display::Screen& screen = display::Screen::Instance();
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (!target) return;
  // Wraps the screen's pixels without copying them, so freeing this surface later leaves them in
  // place.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(screen.Pixels(), screen.Width(), screen.Height(), 32,
                                                           screen.Width() * 4, SDL_PIXELFORMAT_RGB888);
  if (!source) return;
  SDL_Rect from = {g.client.left, g.client.top, g.client.right - g.client.left, g.client.bottom - g.client.top};
  SDL_Rect to = {0, 0, from.w, from.h};
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0x3A, 0x6E, 0xA5));
  SDL_BlitSurface(source, &from, target, &to);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(window_);
  // Recorded only after painting; an early return above leaves the old value, and Sync tries
  // again.
  shownGeneration_ = screen.Generation();
}

bool SdlHost::Handle(const SDL_Event& e) {
  namespace input = user::input;
  switch (e.type) {
    case SDL_SYSWMEVENT:
      if (!x11::Destroyed(e, window_)) return false;
      Lose("the window went away (another client destroyed it)");
      return true;
    case SDL_QUIT:
      input::Close();
      return input::MainWindow() != nullptr;
    case SDL_MOUSEMOTION:
      input::MouseMove(e.motion.x, e.motion.y);
      return true;
    case SDL_KEYDOWN:
      if (e.key.repeat) return false;
      if (UINT vk = VirtualKey(e.key.keysym.sym)) {
        input::Key(vk);
        return true;
      }
      return false;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          input::Close();
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
          Present();
          if (skipFirstExpose_) {  // the first one is the showing, already painted
            skipFirstExpose_ = false;
            return false;
          }
          input::Invalidate(nullptr);
          return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          display::WindowGeometry g{};
          HWND main = input::MainWindow();
          if (!main || !display::GetGeometry(main, &g)) return false;
          int cw = g.client.right - g.client.left, ch = g.client.bottom - g.client.top;
          // Sync's own SDL_SetWindowSize raises this event too. A size equal to the client area is
          // such an echo and must not become input.
          if (e.window.data1 == cw && e.window.data2 == ch) return false;
          // Resize takes the outer size, so the frame is added: a 640x480 window with a 624x441
          // client has 16x39 of frame, and a new SDL size of 800x600 becomes 816x639.
          int fw = (g.window.right - g.window.left) - cw, fh = (g.window.bottom - g.window.top) - ch;
          input::Resize(e.window.data1 + fw, e.window.data2 + fh);
          return true;
        }
        default:
          return false;
      }
    default:
      return false;
  }
}

bool SdlHost::RunScript() {
  // The signed difference survives the clock's wrap: due at 5 with the clock at 0xFFFFFFFE gives
  // -7, so 7 ms remain.
  while (next_ < script_.size() && int32_t(Now() - dueAt_) >= 0) {
    const Command& c = script_[next_++];
    if (c.kind == CommandKind::Wait) {
      // Counted from now and not from the previous due time, so a late command pushes back those
      // after it.
      dueAt_ = Now() + c.milliseconds;
      continue;
    }
    if (c.kind == CommandKind::Close) closeSent_ = true;
    // Stops after a command that gave input, so the program can handle it before the next one
    // plays.
    if (PlayCommand(c)) return true;
  }
  return false;
}

bool SdlHost::WaitForInput() {
  for (;;) {
    x11::Rearm();
    Sync();
    HWND main = user::input::MainWindow();
    if (!main) return false;
    if (haveScript_) {
      if (RunScript()) return true;
      bool over = next_ >= script_.size() && int32_t(Now() - dueAt_) >= 0;  // the last wait has passed too
      if (over && !closeSent_) {
        closeSent_ = true;
        user::input::Close();
        return true;
      }
    }
    // Waking at least every 100 ms lets Sync and the X error check run without events. A script
    // command due in 30 ms shortens the wait to 30, and an overdue one to 0.
    int timeout = 100;
    if (haveScript_ && !closeSent_) timeout = std::max(0, std::min(100, int(int32_t(dueAt_ - Now()))));
    SDL_Event event;
    bool gave = false;
    if (SDL_WaitEventTimeout(&event, timeout)) {
      // The queue is drained before returning. Handle stands first in the || so that later events
      // are still handled once one gave input.
      gave = Handle(event);
      while (SDL_PollEvent(&event)) gave = Handle(event) || gave;
    }
    // After the events: an error about a window destroyed elsewhere follows the event that says so.
    if (lost_.empty())
      if (const std::string error = x11::FirstError(); !error.empty()) {
        Lose("the window went away (X error: " + error + ")");
        gave = true;
      }
    if (gave) return true;
  }
}

}  // namespace tw::host
