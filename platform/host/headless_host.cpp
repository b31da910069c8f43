#include "host/headless_host.h"

#include <cstdio>

#include "host/screen.h"
#include "runtime/clock.h"
#include "user/input.h"

namespace tw::host {
namespace {
uint32_t g_virtualNow = HeadlessHost::kStartTime;
}

HeadlessHost::HeadlessHost(uint32_t startTime) : startTime_(startTime) {}

HeadlessHost::HeadlessHost(std::vector<Command> script, uint32_t startTime)
    : script_(std::move(script)), scriptGiven_(true), startTime_(startTime) {}

uint32_t HeadlessHost::Now() { return g_virtualNow; }

bool HeadlessHost::Start(std::string* error) {
  if (!scriptGiven_ && !LoadScript(&script_, error)) return false;
  g_virtualNow = startTime_;
  clock::SetSource(&HeadlessHost::Now);
  next_ = 0;
  closeSent_ = false;
  return true;
}

bool HeadlessHost::Execute(const Command& c) {
  namespace input = tw::user::input;
  bool window = input::MainWindow() != nullptr;
  std::string error;
  switch (c.kind) {
    case CommandKind::Wait:
      g_virtualNow += c.milliseconds;  // wraps as the platform's 32-bit clock does
      return false;
    case CommandKind::Move:
      input::MouseMove(c.x, c.y);
      return window;
    case CommandKind::Key:
      input::Key(c.key);
      return window;
    case CommandKind::Invalidate: {
      RECT r = {c.x, c.y, c.x + c.width, c.y + c.height};
      input::Invalidate(c.wholeClient ? nullptr : &r);
      return window;
    }
    case CommandKind::Cover: {
      RECT r = {c.x, c.y, c.x + c.width, c.y + c.height};
      input::Cover(r);
      return false;  // the program is not told
    }
    case CommandKind::Uncover:
      input::Uncover();
      return window;
    case CommandKind::Resize:
      input::Resize(c.width, c.height);
      return window;
    case CommandKind::Capture:
    case CommandKind::CaptureWindow: {
      bool ok = c.kind == CommandKind::Capture ? input::CaptureClient(c.file, &error)
                                                : input::CaptureWindow(c.file, &error);
      if (!ok) std::fprintf(stderr, "textways: script line %d: %s\n", c.line, error.c_str());
      return false;
    }
    case CommandKind::Close:
      if (window) closeSent_ = true;
      input::Close();
      return window;
  }
  return false;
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

void HeadlessHost::Finish() {}

}  // namespace tw::host
