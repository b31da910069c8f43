// Host: where input and time come from and where the screen goes. HeadlessHost runs the script on
// a virtual clock and captures the screen; SdlHost shows the screen in an SDL2 window and turns real
// input (and a script, if given) into the platform's messages.
#pragma once

#include <memory>
#include <string>

#include "user/input_source.h"

namespace tw::host {

// The exit code of a run whose display or window went away while the program ran.
constexpr int kLostExitCode = 4;

class Host : public user::InputSource {
 public:
  // Before WinMain: installs the clock. Returns false with a message (bad script, no display).
  virtual bool Start(std::string* error) = 0;

  // After WinMain returns.
  virtual void Finish() = 0;

  // Why the display or the program's window was lost while it ran ("" when it was not): the run
  // then ends with kLostExitCode and this line.
  virtual std::string Lost() const { return ""; }
};

// The host chosen by the settings, created on first use and installed as user's input source.
Host& Current();
// Tests install their own (or none, to reset to the settings' choice); it becomes the input source.
void SetCurrent(std::unique_ptr<Host> host);

}  // namespace tw::host
