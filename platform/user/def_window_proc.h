// The default window procedure (DefWindowProcW/A without the trace).
#pragma once

#include <windows.h>

namespace tw::user {

LRESULT DefaultProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool unicode);

}  // namespace tw::user
