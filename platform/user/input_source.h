// InputSource: where the message loop's input comes from when the queue is empty. The hosts
// (platform/host) implement it; the process entry, or a test, installs one.
#pragma once

namespace tw::user {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // GetMessage found nothing to deliver: feed the next input (through tw::user::input) or let time
  // pass. Returns false when no input will ever come again and no window is left to close.
  virtual bool WaitForInput() = 0;
};

// The source in force; null (the default) means no input will ever come.
void SetInputSource(InputSource* source);
InputSource* CurrentInputSource();

}  // namespace tw::user
