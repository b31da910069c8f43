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

  // Restore sets back every saved state, or with `sparing` only those set through the saver.
  void Save(IDirect3DDevice9* device, bool sparing = false);
  // Set through the saver after a sparing Save: a state that already holds the value is not set
  // (the i-th of the lists above).
  void SetRenderState(size_t i, DWORD value);
  void SetStageState(size_t i, DWORD value);
  void SetSamplerState(size_t i, DWORD value);
  // Sets every saved state that changed back and drops the references Save took.
  void Restore();
  // Drops what Save took without setting anything.
  void Discard();
  bool Saved() const { return device_ != nullptr; }

 private:
  IDirect3DDevice9* device_ = nullptr;
  struct Value {
    bool valid;
    DWORD value;
    bool changed;  // set since Save (or not known to hold what was set)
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
