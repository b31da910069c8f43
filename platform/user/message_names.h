// Symbolic names of window messages for the trace ("WM_MOUSEMOVE"); others as "WM_USER+5" or hex.
#pragma once

#include <string>

#include <windows.h>

namespace tw::user {

std::string MessageName(UINT message);

// A message's parameters as the trace writes them: pointers that differ from run to run are shown
// by the record they point to ("CREATESTRUCT*"), handles symbolically, other values in hex.
std::string FormatWParam(UINT message, WPARAM wParam);
std::string FormatLParam(UINT message, LPARAM lParam);

}  // namespace tw::user
