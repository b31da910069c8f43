// Device: the software IDirect3DDevice9. It owns the back buffer (A8R8G8B8 or X8R8G8B8 words),
// the automatic depth buffer (D24S8 or D16), the current DeviceState and a Rasterizer.
//
// The exported methods are thin: they check their arguments, trace, and call the internal
// operations below. Between BeginStateBlock and EndStateBlock the setters record into the new
// block and leave the device's state as it was; StateBlock::Apply changes the device through the
// Apply* operations. Drawing converts the bound vertices to the rasterizer's vertices and
// translates the state into a PipelineState only when a state changed since the last draw.
// Present copies the back buffer into the client area of the device window on the Screen,
// scaled (nearest texel) when the sizes differ and clipped to the window's visible parts.
#pragma once

#include <cstdint>
#include <vector>

#include <d3d9.h>

#include "d3d9/com_object.h"
#include "d3d9/device_state.h"
#include "d3d9/pending_clear.h"
#include "d3d9/raster/rasterizer.h"
#include "d3d9/vertex_format.h"

namespace tw::d3d {

class Direct3D;
class StateBlock;
class Texture;
class VertexBuffer;
class IndexBuffer;

// What CreateDevice settled after checking the present parameters.
struct SwapChainConfig {
  HWND window = nullptr;  // where Present draws
  UINT width = 0, height = 0;
  D3DFORMAT format = D3DFMT_X8R8G8B8;
  D3DFORMAT depthFormat = D3DFMT_UNKNOWN;  // UNKNOWN: no automatic depth buffer
};

class Device final : public ComObject<IDirect3DDevice9> {
 public:
  Device(Direct3D* d3d, D3DDEVTYPE type, HWND focusWindow, DWORD behavior, const D3DPRESENT_PARAMETERS& parameters,
         const SwapChainConfig& config);

  const DeviceState& State() const { return state_; }
  bool InScene() const { return inScene_; }
  bool Recording() const { return recording_ != nullptr; }
  bool HasDepthBuffer() const { return config_.depthFormat != D3DFMT_UNKNOWN; }
  UINT BackBufferWidth() const { return config_.width; }
  UINT BackBufferHeight() const { return config_.height; }
  // Back buffer word (x, y), 0xAARRGGBB (tests).
  uint32_t BackBufferPixel(UINT x, UINT y) const {
    return pendingClear_.Waits(int(x), int(y)) ? pendingClear_.RowColor(int(y)) : color_[size_t(y) * config_.width + x];
  }
  // Depth word (x, y): the 32-bit word of D24S8 or the 16-bit value of D16 (tests).
  uint32_t DepthValue(UINT x, UINT y) const;
  // The pixels a shortcut below the rasterizer's plans drew on this device (tests).
  uint64_t ShortcutPixels(raster::Shortcut s) const { return raster_.PixelsByShortcut(s); }
  // The pixels each of the rasterizer's plans drew on this device (tests).
  uint64_t PlanPixels(raster::Plan plan) const { return raster_.PixelsDrawn(plan); }

  // State changes that bypass recording (state blocks apply through these).
  void ApplyRenderState(DWORD type, DWORD value);
  void ApplyStageState(DWORD stage, DWORD type, DWORD value);
  void ApplySamplerState(DWORD sampler, DWORD type, DWORD value);
  void ApplyTexture(DWORD stage, Texture* texture);
  void ApplyStreamSource(UINT stream, VertexBuffer* buffer, UINT offset, UINT stride);
  void ApplyIndices(IndexBuffer* indices);
  void ApplyFvf(DWORD fvf);
  void ApplyViewport(const D3DVIEWPORT9& viewport);
  void ApplyScissor(const RECT& rect);
  void ApplyTransform(int slot, const D3DMATRIX& matrix);

  // IUnknown
  // IDirect3DDevice9
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** direct3D) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT STDMETHODCALLTYPE Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                                    const RGNDATA* dirtyRegion) override;
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                               IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) override;
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override;
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) override;
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
  HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** block) override;
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT* rect) override;
  HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* rect) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                            UINT vertexStride) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                                   const void* vertexData, UINT vertexStride) override;
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override;
  HRESULT STDMETHODCALLTYPE GetFVF(DWORD* fvf) override;
  HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** shader) override;
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                            UINT stride) override;
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                            UINT* stride) override;
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* indices) override;
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** indices) override;
  HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** shader) override;

 private:
  ~Device() override;
  void OnLastProgramRelease() override;

  void AllocateBuffers();
  void ReleaseBindings();
  raster::Rect DrawRect() const;  // viewport, within the scissor rectangle when the scissor test is on
  void UpdatePipeline();
  // Adds a draw that has run to the counters (pixels: the rasterizer's counts before it).
  void CountDraw(UINT primitives, int64_t vertices, uint64_t shadedBefore, uint64_t writtenBefore);
  // Checks and draws; indices (when given) are relative to `vertexData`'s first vertex plus
  // `baseVertex`, and `available` is the number of vertices readable from `vertexData`.
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertexData, UINT stride, int64_t available,
               int64_t firstVertex, const void* indexData, bool indices32, UINT minIndex, UINT numVertices);
  HRESULT PresentTo(HWND window, const RECT* sourceRect, const RECT* destRect);
  // Before a draw: the waiting clear is written where its `count` vertices, whose positions lie
  // in `box`, can reach (everywhere when that is unknown).
  void MaterializeForDraw(raster::Topology topology, const VertexBounds& box, size_t count);

  Direct3D* d3d_;
  D3DDEVTYPE type_;
  HWND focus_;
  DWORD behavior_;
  D3DPRESENT_PARAMETERS parameters_;
  SwapChainConfig config_;

  std::vector<uint32_t> color_;
  PendingClear pendingClear_;  // the parts of color_ that still wait for a Clear's colour
  std::vector<uint32_t> depth_;  // rows of depthPitch_ bytes (D16 uses 16-bit values)
  UINT depthPitch_ = 0;

  DeviceState state_;
  StateBlock* recording_ = nullptr;
  bool inScene_ = false;

  raster::Rasterizer raster_;
  raster::PipelineState pipeline_;
  raster::TextureLevel levels_[2];
  bool pipelineDirty_ = true;
  bool viewportDirty_ = true;
  std::vector<raster::Vertex> vertices_;
  std::vector<uint32_t> indices_;
};

// GetDevice of a resource: a program reference on `device` into `*out`.
void AddRefDevice(Device* device, IDirect3DDevice9** out);

}  // namespace tw::d3d
