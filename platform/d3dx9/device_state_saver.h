// DeviceStateSaver: remembers the device states a sprite batch changes (the render, texture stage
// and sampler states named in its lists, texture 0, the vertex format and stream 0) and puts them
// back. Works through the device's public Get/Set methods; a state the device will not report is
// left as the batch set it.
#pragma once

#include <d3d9.h>

#include <vector>

namespace tw::d3dx {

class DeviceStateSaver {
 public:
  DeviceStateSaver() = default;
  DeviceStateSaver(const DeviceStateSaver&) = delete;
  DeviceStateSaver& operator=(const DeviceStateSaver&) = delete;
  ~DeviceStateSaver() { Discard(); }

  // The render states, stage states (stage, type) and sampler 0 states a batch sets.
  static const std::vector<D3DRENDERSTATETYPE>& RenderStates();
  static const std::vector<std::pair<DWORD, D3DTEXTURESTAGESTATETYPE>>& StageStates();
  static const std::vector<D3DSAMPLERSTATETYPE>& SamplerStates();

  void Save(IDirect3DDevice9* device);
  // Sets every saved state back and drops the references Save took.
  void Restore();
  // Drops what Save took without setting anything.
  void Discard();
  bool Saved() const { return device_ != nullptr; }

 private:
  IDirect3DDevice9* device_ = nullptr;
  struct Value {
    bool valid;
    DWORD value;
  };
  std::vector<Value> render_, stage_, sampler_;
  IDirect3DBaseTexture9* texture_ = nullptr;
  bool textureValid_ = false;
  DWORD fvf_ = 0;
  bool fvfValid_ = false;
  IDirect3DVertexBuffer9* stream_ = nullptr;
  UINT streamOffset_ = 0, streamStride_ = 0;
  bool streamValid_ = false;
};

}  // namespace tw::d3dx
