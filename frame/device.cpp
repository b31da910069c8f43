/*
 * Creates the Direct3D 9 object and windowed device in one of two forms picked by the program's
 * row, draws frames with them and releases them. InitDevice fills the globals d3d and d3dDevice
 * and only then calls SetUpDemo, so the set-up can use the device. Render does nothing while
 * d3dDevice is null, which covers messages that arrive before creation or after Cleanup.
 */
#include "frame/device.h"

#include <d3d9.h>

#include "frame/frame.h"
#include "frame/pacer.h"
#include "frame/program_row.h"

IDirect3D9* d3d = nullptr;
IDirect3DDevice9* d3dDevice = nullptr;

namespace {

HRESULT InitStandardDevice(HWND window) {
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return E_FAIL;

  D3DPRESENT_PARAMETERS parameters = {};
  parameters.Windowed = TRUE;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  // Windowed, this takes the display mode's format; the width and height left at zero take the
  // client area's size.
  parameters.BackBufferFormat = D3DFMT_UNKNOWN;
  // On failure d3d is kept: the program ends right after.
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                               &parameters, &d3dDevice)))
    return E_FAIL;

  // Any success code is folded into S_OK, while a failure reaches the caller unchanged.
  HRESULT setUp = SetUpDemo(window);
  return FAILED(setUp) ? setUp : S_OK;
}

HRESULT InitAtlasFontDevice(HWND window) {
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return E_FAIL;

  // A failed capability query leaves the record zeroed: software vertex processing.
  D3DCAPS9 caps = {};
  d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
  DWORD behavior = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                                   : D3DCREATE_SOFTWARE_VERTEXPROCESSING;

  D3DPRESENT_PARAMETERS parameters = {};
  // The back buffer keeps this size whatever the window's is; Present with null rectangles
  // stretches it to the client area.
  parameters.BackBufferWidth = 640;
  parameters.BackBufferHeight = 480;
  parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
  parameters.BackBufferCount = 1;
  parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
  parameters.MultiSampleQuality = 0;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = window;
  parameters.Windowed = TRUE;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

  HRESULT created = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behavior, &parameters, &d3dDevice);
  if (FAILED(created)) {
    // Whatever made the first attempt fail, one retry follows with only the depth format changed,
    // to 16 bits without stencil.
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    created = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behavior, &parameters, &d3dDevice);
    if (FAILED(created)) {
      d3d->Release();
      d3d = nullptr;
      return E_FAIL;
    }
  }

  SetUpDemo(window);  // the atlas font's result is not looked at
  return S_OK;
}

}  // namespace

HRESULT InitDevice(HWND window) {
  if (FrameSetting([](const auto& s) { return s.device; }) == DeviceForm::AtlasFont)
    return InitAtlasFontDevice(window);
  return InitStandardDevice(window);
}

void Render() {
  const RenderForm form = FrameSetting([](const auto& s) { return s.render; });
  if (form == RenderForm::None) return;
  if (!d3dDevice) return;
  // Asked last because each call to Gate counts in the pacer's measurement. A first call 17 ms
  // after the last frame gives 1 / 0.017 = 58.82 per second and passes; at 16 ms it is 62.5 and
  // the frame is refused.
  if (form == RenderForm::Gated && framePacer.Gate() == 1) return;
  PrepareFrame();
  d3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, FrameSetting([](const auto& s) { return s.clearColor; }), 1.0f, 0);
  // EndScene may only follow a BeginScene that succeeded; Present runs either way.
  if (SUCCEEDED(d3dDevice->BeginScene())) {
    DrawFrame();
    d3dDevice->EndScene();
  }
  d3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

void Cleanup() {
  ReleaseDemo();
  if (d3dDevice) {
    d3dDevice->Release();
    d3dDevice = nullptr;
  }
  if (d3d) {
    d3d->Release();
    d3d = nullptr;
  }
}
