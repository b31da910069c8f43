#include "d3dx9/device_state_saver.h"

namespace tw::d3dx {

const std::vector<D3DRENDERSTATETYPE>& DeviceStateSaver::RenderStates() {
  static const std::vector<D3DRENDERSTATETYPE> states = {
      D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP,
      D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC, D3DRS_ALPHAREF,
      D3DRS_CULLMODE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_LIGHTING, D3DRS_FOGENABLE,
      D3DRS_RANGEFOGENABLE, D3DRS_STENCILENABLE, D3DRS_SPECULARENABLE, D3DRS_COLORWRITEENABLE,
      D3DRS_CLIPPING, D3DRS_CLIPPLANEENABLE, D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_VERTEXBLEND,
      D3DRS_INDEXEDVERTEXBLENDENABLE, D3DRS_WRAP0, D3DRS_SRGBWRITEENABLE,
      D3DRS_ENABLEADAPTIVETESSELLATION,
  };
  return states;
}

const std::vector<std::pair<DWORD, D3DTEXTURESTAGESTATETYPE>>& DeviceStateSaver::StageStates() {
  static const std::vector<std::pair<DWORD, D3DTEXTURESTAGESTATETYPE>> states = {
      {0, D3DTSS_COLOROP},       {0, D3DTSS_COLORARG1},     {0, D3DTSS_COLORARG2},
      {0, D3DTSS_ALPHAOP},       {0, D3DTSS_ALPHAARG1},     {0, D3DTSS_ALPHAARG2},
      {0, D3DTSS_TEXCOORDINDEX}, {0, D3DTSS_TEXTURETRANSFORMFLAGS},
      {1, D3DTSS_COLOROP},       {1, D3DTSS_ALPHAOP},
  };
  return states;
}

const std::vector<D3DSAMPLERSTATETYPE>& DeviceStateSaver::SamplerStates() {
  static const std::vector<D3DSAMPLERSTATETYPE> states = {
      D3DSAMP_ADDRESSU,  D3DSAMP_ADDRESSV,      D3DSAMP_MAGFILTER,   D3DSAMP_MINFILTER,
      D3DSAMP_MIPFILTER, D3DSAMP_MIPMAPLODBIAS, D3DSAMP_MAXMIPLEVEL, D3DSAMP_SRGBTEXTURE,
  };
  return states;
}

void DeviceStateSaver::Save(IDirect3DDevice9* device, bool sparing) {
  Discard();
  device_ = device;
  render_.clear();
  for (D3DRENDERSTATETYPE state : RenderStates()) {
    DWORD value = 0;
    render_.push_back({SUCCEEDED(device->GetRenderState(state, &value)), value, !sparing});
  }
  stage_.clear();
  for (auto [stage, type] : StageStates()) {
    DWORD value = 0;
    stage_.push_back({SUCCEEDED(device->GetTextureStageState(stage, type, &value)), value, !sparing});
  }
  sampler_.clear();
  for (D3DSAMPLERSTATETYPE type : SamplerStates()) {
    DWORD value = 0;
    sampler_.push_back({SUCCEEDED(device->GetSamplerState(0, type, &value)), value, !sparing});
  }
  texture_ = nullptr;
  textureValid_ = SUCCEEDED(device->GetTexture(0, &texture_));
  fvfValid_ = SUCCEEDED(device->GetFVF(&fvf_));
  stream_ = nullptr;
  streamValid_ = SUCCEEDED(device->GetStreamSource(0, &stream_, &streamOffset_, &streamStride_));
}

void DeviceStateSaver::SetRenderState(size_t i, DWORD value) {
  Value& saved = render_[i];
  if (saved.valid && !saved.changed && saved.value == value) return;
  saved.changed = true;
  device_->SetRenderState(RenderStates()[i], value);
}

void DeviceStateSaver::SetStageState(size_t i, DWORD value) {
  Value& saved = stage_[i];
  if (saved.valid && !saved.changed && saved.value == value) return;
  saved.changed = true;
  device_->SetTextureStageState(StageStates()[i].first, StageStates()[i].second, value);
}

void DeviceStateSaver::SetSamplerState(size_t i, DWORD value) {
  Value& saved = sampler_[i];
  if (saved.valid && !saved.changed && saved.value == value) return;
  saved.changed = true;
  device_->SetSamplerState(0, SamplerStates()[i], value);
}

void DeviceStateSaver::Restore() {
  if (!device_) return;
  const auto& renderStates = RenderStates();
  for (size_t i = 0; i < render_.size(); ++i)
    if (render_[i].valid && render_[i].changed) device_->SetRenderState(renderStates[i], render_[i].value);
  const auto& stageStates = StageStates();
  for (size_t i = 0; i < stage_.size(); ++i)
    if (stage_[i].valid && stage_[i].changed)
      device_->SetTextureStageState(stageStates[i].first, stageStates[i].second, stage_[i].value);
  const auto& samplerStates = SamplerStates();
  for (size_t i = 0; i < sampler_.size(); ++i)
    if (sampler_[i].valid && sampler_[i].changed) device_->SetSamplerState(0, samplerStates[i], sampler_[i].value);
  if (textureValid_) device_->SetTexture(0, texture_);
  if (fvfValid_) device_->SetFVF(fvf_);
  if (streamValid_) device_->SetStreamSource(0, stream_, streamOffset_, streamStride_);
  Discard();
}

void DeviceStateSaver::Discard() {
  if (texture_) texture_->Release();
  if (stream_) stream_->Release();
  texture_ = nullptr;
  stream_ = nullptr;
  textureValid_ = fvfValid_ = streamValid_ = false;
  device_ = nullptr;
}

}  // namespace tw::d3dx
