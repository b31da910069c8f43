// HeadlessHost: plays the script on a virtual clock. The clock starts at kStartTime and moves only by
// `wait`, so a run is exactly repeatable. Each time the program finds nothing to deliver, the host
// runs commands until one has given the program input; when the script is over and the program's
// window still exists, it sends the system's close command once. Commands left when the window
// has closed are reported to the harness report by Finish.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host.h"
#include "host/script.h"

namespace tw::host {

class HeadlessHost : public Host {
 public:
  static constexpr uint32_t kStartTime = 65536;

  // Plays the settings' script (read by Start).
  explicit HeadlessHost(uint32_t startTime = kStartTime);
  // Plays `script` (tests).
  HeadlessHost(std::vector<Command> script, uint32_t startTime = kStartTime);

  bool Start(std::string* error) override;
  bool WaitForInput() override;
  void Finish() override;

  // The virtual clock (the clock source while a HeadlessHost is started).
  static uint32_t Now();

  // Runs one command; true when it gave the program input.
  bool Execute(const Command& command);

 private:
  std::vector<Command> script_;
  bool scriptGiven_ = false;
  size_t next_ = 0;
  bool closeSent_ = false;
  uint32_t startTime_;
};

}  // namespace tw::host
