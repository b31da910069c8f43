// Checking the present parameters of CreateDevice and Reset.
#pragma once

#include <d3d9.h>

#include "d3d9/device.h"

namespace tw::d3d {

// Checks `parameters` for a windowed swap chain and settles what they leave open: a zero back
// buffer width or height takes the device window's client size, D3DFMT_UNKNOWN the desktop's
// X8R8G8B8, a zero back buffer count 1. The settled values are written back into `parameters`, as
// the platform does. The device window is hDeviceWindow, or the focus window when that is null.
// Returns D3DERR_INVALIDCALL for a bad value, D3DERR_NOTAVAILABLE for one the device lacks
// (full screen, multisampling, an unsupported format, a depth format made to fail).
HRESULT CheckPresentParameters(HWND focusWindow, D3DPRESENT_PARAMETERS* parameters, SwapChainConfig* config);

}  // namespace tw::d3d
