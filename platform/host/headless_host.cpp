/*
 * Feeds scripted commands to the program when it waits for input. Start has to come first, as it
 * loads the script and installs the clock; WaitForInput then advances next_, and Finish passes on
 * the script with that position.
 */
#include "host/headless_host.h"

#include "host/harness_report.h"
#include "host/host_state.h"
#include "runtime/clock.h"
#include "user/input.h"

namespace tw::host {

HeadlessHost::HeadlessHost(uint32_t startTime) : startTime_(startTime) {}

HeadlessHost::HeadlessHost(std::vector<Command> script, uint32_t startTime)
    : script_(std::move(script)), scriptGiven_(true), startTime_(startTime) {}

uint32_t HeadlessHost::Now() { return State().virtualNow; }

bool HeadlessHost::Start(std::string* error) {
  if (!scriptGiven_ && !LoadScript(&script_, error)) return false;
  State().virtualNow = startTime_;
  clock::SetSource(&HeadlessHost::Now);
  next_ = 0;
  closeSent_ = false;
  return true;
}

bool HeadlessHost::Execute(const Command& c) {
  if (c.kind == CommandKind::Wait) {
    State().virtualNow += c.milliseconds;  // wraps as the platform's 32-bit clock does
    return false;
  }
  // A close command counts only while a main window exists, so one played earlier does not use up
  // the final close in WaitForInput.
  if (c.kind == CommandKind::Close && tw::user::input::MainWindow()) closeSent_ = true;
  return PlayCommand(c);
}

bool HeadlessHost::WaitForInput() {
  while (next_ < script_.size())
    if (Execute(script_[next_++])) return true;
  if (tw::user::input::MainWindow() && !closeSent_) {
    closeSent_ = true;
    tw::user::input::Close();
    return true;
  }
  return false;
}

void HeadlessHost::Finish() { ReportCommandsLeft(script_, next_); }

}  // namespace tw::host
