// DeviceStateSaver: remembers the device states a sprite batch changes (the render, texture stage
// and sampler states named in its lists, texture 0, the vertex format and stream 0) and puts them
// back. Works through the device's public Get/Set methods; a state the device will not report is
// left as the batch set it.
#pragma once

#include <d3d9.h>

#include <array>
#include <span>
#include <utility>

namespace tw::d3dx {

class DeviceStateSaver {
 public:
  DeviceStateSaver() = default;
  DeviceStateSaver(const DeviceStateSaver&) = delete;
  DeviceStateSaver& operator=(const DeviceStateSaver&) = delete;
  ~DeviceStateSaver() { Discard(); }

  // The render states, stage states (stage, type) and sampler 0 states a batch sets.
  static constexpr std::array<D3DRENDERSTATETYPE, 25> kRenderStates = {
      D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP,
      D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC, D3DRS_ALPHAREF,
      D3DRS_CULLMODE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_LIGHTING, D3DRS_FOGENABLE,
      D3DRS_RANGEFOGENABLE, D3DRS_STENCILENABLE, D3DRS_SPECULARENABLE, D3DRS_COLORWRITEENABLE,
      D3DRS_CLIPPING, D3DRS_CLIPPLANEENABLE, D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_VERTEXBLEND,
      D3DRS_INDEXEDVERTEXBLENDENABLE, D3DRS_WRAP0, D3DRS_SRGBWRITEENABLE,
      D3DRS_ENABLEADAPTIVETESSELLATION,
  };
  static constexpr std::array<std::pair<DWORD, D3DTEXTURESTAGESTATETYPE>, 10> kStageStates = {{
      {0, D3DTSS_COLOROP},       {0, D3DTSS_COLORARG1},     {0, D3DTSS_COLORARG2},
      {0, D3DTSS_ALPHAOP},       {0, D3DTSS_ALPHAARG1},     {0, D3DTSS_ALPHAARG2},
      {0, D3DTSS_TEXCOORDINDEX}, {0, D3DTSS_TEXTURETRANSFORMFLAGS},
      {1, D3DTSS_COLOROP},       {1, D3DTSS_ALPHAOP},
  }};
  static constexpr std::array<D3DSAMPLERSTATETYPE, 8> kSamplerStates = {
      D3DSAMP_ADDRESSU,  D3DSAMP_ADDRESSV,      D3DSAMP_MAGFILTER,   D3DSAMP_MINFILTER,
      D3DSAMP_MIPFILTER, D3DSAMP_MIPMAPLODBIAS, D3DSAMP_MAXMIPLEVEL, D3DSAMP_SRGBTEXTURE,
  };
  static constexpr std::span<const D3DRENDERSTATETYPE> RenderStates() { return kRenderStates; }
  static constexpr std::span<const std::pair<DWORD, D3DTEXTURESTAGESTATETYPE>> StageStates() { return kStageStates; }
  static constexpr std::span<const D3DSAMPLERSTATETYPE> SamplerStates() { return kSamplerStates; }

  // Restore sets back every saved state, or with `sparing` only those set through the saver.
  void Save(IDirect3DDevice9* device, bool sparing = false);
  // Set through the saver after a sparing Save: a state that already holds the value is not set
  // (the i-th of the lists above).
  void SetRenderState(size_t i, DWORD value) {
    if (Unchanged(render_[i], value)) return;
    device_->SetRenderState(kRenderStates[i], value);
  }
  void SetStageState(size_t i, DWORD value) {
    if (Unchanged(stage_[i], value)) return;
    device_->SetTextureStageState(kStageStates[i].first, kStageStates[i].second, value);
  }
  void SetSamplerState(size_t i, DWORD value) {
    if (Unchanged(sampler_[i], value)) return;
    device_->SetSamplerState(0, kSamplerStates[i], value);
  }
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
  // True when the state holds `value` as saved and was not set since; otherwise marks it set.
  static bool Unchanged(Value& saved, DWORD value) {
    if (saved.valid && !saved.changed && saved.value == value) return true;
    saved.changed = true;
    return false;
  }
  std::array<Value, kRenderStates.size()> render_{};
  std::array<Value, kStageStates.size()> stage_{};
  std::array<Value, kSamplerStates.size()> sampler_{};
  IDirect3DBaseTexture9* texture_ = nullptr;
  bool textureValid_ = false;
  DWORD fvf_ = 0;
  bool fvfValid_ = false;
  IDirect3DVertexBuffer9* stream_ = nullptr;
  UINT streamOffset_ = 0, streamStride_ = 0;
  bool streamValid_ = false;
};

}  // namespace tw::d3dx
