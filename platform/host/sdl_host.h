// SdlHost: shows the program's window as an SDL2 window placed at its client area's position on the
// desktop, with its client size and title, and shows the screen's client area in it. Real mouse
// motion, key presses, the close button, size changes and exposures become the platform's input
// (tw::user::input); a script, when given, runs beside them in real time and closes the window
// when it ends. The clock is monotonic milliseconds. A key press is delivered as the platform's
// whole press (down, character, up) when SDL reports it; releases are not waited for. The user may
// minimise the window; it stays so until restored, and restoring shows the screen again. Start
// fails when SDL reaches no X or Wayland server (its offscreen and dummy drivers count as none,
// unless SDL_VIDEODRIVER names the offscreen one; the dummy one is always refused). When another
// client destroys the window or the X server goes away, the run ends with kLostExitCode and one
// line; the trace keeps its final line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/script.h"

struct SDL_Window;
union SDL_Event;

namespace tw::host {

class SdlHost : public Host {
 public:
  SdlHost();
  ~SdlHost() override;

  bool Start(std::string* error) override;
  bool WaitForInput() override;
  void Finish() override;
  std::string Lost() const override { return lost_; }

  static uint32_t Now();

 private:
  // Creates, resizes or hides the SDL window to match the program's window; shows the screen.
  void Sync();
  void Present();
  bool Handle(const SDL_Event& event);  // true when it gave the program input
  bool RunScript();                     // true when a command gave the program input
  void Lose(const std::string& why);    // the window is gone: the program is told to close
  [[noreturn]] static void DisplayGone(const std::string& displayName);

  SDL_Window* window_ = nullptr;
  bool started_ = false;
  bool hidden_ = false;  // hidden because the program's window is
  bool skipFirstExpose_ = true;
  uint64_t shownGeneration_ = 0;
  int shownWidth_ = 0, shownHeight_ = 0;
  std::vector<Command> script_;
  bool haveScript_ = false;
  size_t next_ = 0;
  uint32_t dueAt_ = 0;  // when the next script command runs
  bool closeSent_ = false;
  std::string lost_;
};

}  // namespace tw::host
