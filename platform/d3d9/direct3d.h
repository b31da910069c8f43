// The software Direct3D 9 of textways.
//
//   Direct3D      IDirect3D9: one adapter (the virtual screen, X8R8G8B8), one device type (HAL,
//                 unless TEXTWAYS_CAPS takes it away), capabilities from the settings.
//   Device        IDirect3DDevice9: back buffer, automatic depth buffer, states, draws, Present.
//   Texture, VertexBuffer, IndexBuffer, StateBlock   the device's resources.
//   DeviceState   every settable value with its documented default; VertexFormat reads FVF data.
//
// Relies on display::GetGeometry and display::VisibleClientRects (windows and their client areas), the
// host's Screen (Present draws into it), raster::Rasterizer (the pixels), and the runtime's
// settings, fault injection (Direct3DCreate9, CreateDevice, CreateDevice:D24S8, CreateDevice:D16,
// CreateTexture, CreateVertexBuffer, CreateIndexBuffer, Lock, LockRect, BeginScene, EndStateBlock)
// and trace. Windowed devices only; fixed-function processing only (no shaders).
#pragma once

#include <d3d9.h>

#include "d3d9/com_object.h"

namespace tw::d3d {

class Direct3D final : public ComObject<IDirect3D9> {
 public:
  Direct3D();

  // IUnknown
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
