// Trace formatting shared by the exported user32 functions.
#pragma once

#include <string>

#include <windows.h>

#include "runtime/trace.h"

namespace tw::user {

inline std::string RectArg(const RECT* r) {
  return r ? trace::RectText(r->left, r->top, r->right, r->bottom) : std::string("NULL");
}

// Win32 error codes the window manager sets (SetLastError).
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorCannotFindClass = 1407;
constexpr DWORD kErrorClassExists = 1410;
constexpr DWORD kErrorClassDoesNotExist = 1411;
constexpr DWORD kErrorClassHasWindows = 1412;

}  // namespace tw::user
