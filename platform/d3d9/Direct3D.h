// Direct3D: the IDirect3D9 object of the software device. One adapter (the virtual screen, in
// X8R8G8B8), one device type (HAL, unless the settings take it away).
#pragma once

#include <d3d9.h>

#include "d3d9/ComObject.h"

namespace tw::d3d {

class Direct3D final : public ComObject<IDirect3D9> {
 public:
  Direct3D();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDirect3D9
  UINT STDMETHODCALLTYPE GetAdapterCount() override;
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                            D3DFORMAT backBufferFormat, BOOL windowed) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                                   D3DFORMAT targetFormat, D3DFORMAT depthFormat) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

  // D3D_OK when (adapter, type) names the device, else the platform's failure.
  static HRESULT CheckAdapter(UINT adapter, D3DDEVTYPE type);
  static void DisplayMode(D3DDISPLAYMODE* mode);

 private:
  ~Direct3D() override = default;
};

}  // namespace tw::d3d
