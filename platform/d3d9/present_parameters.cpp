/*
 * Validates the presentation settings of a swap chain against a device that draws only into
 * windows, then fills in the values left at zero or unknown. The checks run first and return at
 * the first failure, using the window's geometry both to confirm the window and to supply default
 * sizes. The settled values are stored in the caller's structure and in the swap chain
 * configuration only once every check has passed.
 */
#include "d3d9/present_parameters.h"

#include "runtime/faults.h"
#include "runtime/settings.h"
#include "display/window_layout.h"

namespace tw::d3d {

HRESULT CheckPresentParameters(HWND focusWindow, D3DPRESENT_PARAMETERS* pp, SwapChainConfig* config) {
  if (!pp) return D3DERR_INVALIDCALL;
  HWND window = pp->hDeviceWindow ? pp->hDeviceWindow : focusWindow;
  display::WindowGeometry geometry;
  if (!window || !display::GetGeometry(window, &geometry)) return D3DERR_INVALIDCALL;
  if (!pp->Windowed) return D3DERR_NOTAVAILABLE;  // the software device draws into windows only
  if (pp->FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;
  // The two comparisons accept the contiguous values from DISCARD to COPY, so a zeroed structure
  // is rejected here.
  if (pp->SwapEffect < D3DSWAPEFFECT_DISCARD || pp->SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
  if (pp->BackBufferCount > D3DPRESENT_BACK_BUFFERS_MAX) return D3DERR_INVALIDCALL;
  // A count of 0 passes with COPY because it is settled to 1 below.
  if (pp->SwapEffect == D3DSWAPEFFECT_COPY && pp->BackBufferCount > 1) return D3DERR_INVALIDCALL;
  if (pp->MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
  if (pp->MultiSampleQuality != 0) return D3DERR_INVALIDCALL;
  constexpr DWORD kKnownFlags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL |
                                D3DPRESENTFLAG_DEVICECLIP | D3DPRESENTFLAG_VIDEO;
  if (pp->Flags & ~kKnownFlags) return D3DERR_INVALIDCALL;
  switch (pp->PresentationInterval) {
    case D3DPRESENT_INTERVAL_DEFAULT: case D3DPRESENT_INTERVAL_ONE: case D3DPRESENT_INTERVAL_IMMEDIATE:
      break;
    default:
      return D3DERR_INVALIDCALL;
  }
  D3DFORMAT format = pp->BackBufferFormat;
  if (format == D3DFMT_UNKNOWN) format = D3DFMT_X8R8G8B8;
  if (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8) return D3DERR_NOTAVAILABLE;

  D3DFORMAT depth = D3DFMT_UNKNOWN;
  if (pp->EnableAutoDepthStencil) {
    depth = pp->AutoDepthStencilFormat;
    if (depth == D3DFMT_D24S8) {
      if (faults::ShouldFail("CreateDevice:D24S8") || !settings::Get().caps.d24s8) return D3DERR_NOTAVAILABLE;
    } else if (depth == D3DFMT_D16) {
      if (faults::ShouldFail("CreateDevice:D16")) return D3DERR_NOTAVAILABLE;
    } else {
      return D3DERR_NOTAVAILABLE;
    }
  } else if (pp->Flags & D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL) {
    // Asking to discard a depth buffer makes no sense unless the device creates one itself.
    return D3DERR_INVALIDCALL;
  }

  LONG clientWidth = geometry.client.right - geometry.client.left;
  LONG clientHeight = geometry.client.bottom - geometry.client.top;
  // An empty client area yields a size of 1, so the back buffer never has a zero dimension.
  UINT width = pp->BackBufferWidth ? pp->BackBufferWidth : UINT(clientWidth > 0 ? clientWidth : 1);
  UINT height = pp->BackBufferHeight ? pp->BackBufferHeight : UINT(clientHeight > 0 ? clientHeight : 1);
  constexpr UINT kMaxSize = 16384;
  // Tested after the defaults are applied, so a size taken from the window obeys the limit too.
  if (width > kMaxSize || height > kMaxSize) return D3DERR_INVALIDCALL;

  // Nothing can fail from here on, which is why a rejected call leaves both structures untouched.
  pp->BackBufferWidth = width;
  pp->BackBufferHeight = height;
  pp->BackBufferFormat = format;
  if (pp->BackBufferCount == 0) pp->BackBufferCount = 1;
  config->window = window;
  config->width = width;
  config->height = height;
  config->format = format;
  config->depthFormat = depth;
  return D3D_OK;
}

}  // namespace tw::d3d
