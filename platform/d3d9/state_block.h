// StateBlock: an IDirect3DStateBlock9. It keeps a set of device states (which ones: those set
// while it was recorded, or a whole class for CreateStateBlock) and a value for each. Capture
// reads the device's current values of exactly those states; Apply writes them back. Textures and
// buffers it keeps are held, so they stay valid while the block exists.
#pragma once

#include <bitset>

#include <d3d9.h>

#include "d3d9/com_object.h"
#include "d3d9/device_state.h"

namespace tw::d3d {

class Device;

class StateBlock final : public ComObject<IDirect3DStateBlock9> {
 public:
  // An empty block (for recording); Include* add states, Record* set a value and include it.
  explicit StateBlock(Device* device);

  void IncludeAll();
  void IncludePixelStates();
  void IncludeVertexStates();

  void RecordRenderState(DWORD type, DWORD value);
  void RecordStageState(DWORD stage, DWORD type, DWORD value);
  void RecordSamplerState(DWORD sampler, DWORD type, DWORD value);
  void RecordTexture(DWORD stage, Texture* texture);
  void RecordStreamSource(UINT stream, VertexBuffer* buffer, UINT offset, UINT stride);
  void RecordIndices(IndexBuffer* indices);
  void RecordFvf(DWORD fvf);
  void RecordViewport(const D3DVIEWPORT9& viewport);
  void RecordScissor(const RECT& rect);
  void RecordTransform(int slot, const D3DMATRIX& matrix);

  // Copies the device's current values of the included states into the block.
  void CaptureFromDevice();
  // Sets the included states on the device.
  void ApplyToDevice();

  // IUnknown
  // IDirect3DStateBlock9
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
  HRESULT STDMETHODCALLTYPE Capture() override;
  HRESULT STDMETHODCALLTYPE Apply() override;

 private:
  ~StateBlock() override;

  struct Mask {
    std::bitset<DeviceState::kRenderStates> render;
    std::bitset<DeviceState::kStageStates> stage[DeviceState::kStages];
    std::bitset<DeviceState::kSamplerStates> sampler[DeviceState::kSamplers];
    std::bitset<DeviceState::kStages> textures;
    std::bitset<DeviceState::kStreams> streams;
    std::bitset<DeviceState::kTransforms> transforms;
    bool indices = false, fvf = false, viewport = false, scissor = false;
  };

  Device* device_;
  Mask mask_;
  DeviceState values_;
};

}  // namespace tw::d3d
