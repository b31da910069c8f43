// UserState: the user layer's process state: the windows and their message queue, the window
// classes, the cursor, the last error, the input source a host installed, and the module and
// cursor handles (the addresses of two members).
#pragma once

#include <windows.h>

#include "user/input_source.h"
#include "user/user_internal.h"
#include "user/window_class.h"
#include "user/window_manager.h"

namespace tw::user {

struct UserState {
  UserState();  // installs `layout` as the display's window layout, for the life of the process

  WindowManager windows;
  ClassTable classes;
  ManagedWindowLayout layout;
  InputSource* input = nullptr;
  HCURSOR cursor = nullptr;  // SetCursor's
  DWORD lastError = 0;
  char module = 0;  // its address is the module handle
  char arrow = 0;   // its address is the arrow cursor
  bool moduleNamed = false, arrowNamed = false;  // registered with the trace
};

// Made on first use (registered with platform::Reset); never destroyed.
UserState& State();

}  // namespace tw::user
