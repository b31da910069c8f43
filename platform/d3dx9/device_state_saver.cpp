/*
 * Snapshots the device state that a sprite batch overwrites and later writes it back. Save keeps a
 * success flag beside each value it reads, the inline setters in the header mark what they change,
 * and Restore writes back the listed states that are both valid and changed. Texture 0, the vertex
 * format and stream 0 have no changed flag and go back whenever they were read.
 */
#include "d3dx9/device_state_saver.h"

namespace tw::d3dx {

void DeviceStateSaver::Save(IDirect3DDevice9* device, bool sparing) {
  Discard();
  device_ = device;
  for (size_t i = 0; i < kRenderStates.size(); ++i) {
    DWORD value = 0;
    // A full save marks the state changed from the start, so Restore sets it whatever the batch
    // did.
    render_[i] = {SUCCEEDED(device->GetRenderState(kRenderStates[i], &value)), value, !sparing};
  }
  for (size_t i = 0; i < kStageStates.size(); ++i) {
    DWORD value = 0;
    stage_[i] = {SUCCEEDED(device->GetTextureStageState(kStageStates[i].first, kStageStates[i].second, &value)), value,
                 !sparing};
  }
  for (size_t i = 0; i < kSamplerStates.size(); ++i) {
    DWORD value = 0;
    sampler_[i] = {SUCCEEDED(device->GetSamplerState(0, kSamplerStates[i], &value)), value, !sparing};
  }
  texture_ = nullptr;
  // GetTexture and GetStreamSource each add a reference, which Discard gives up.
  textureValid_ = SUCCEEDED(device->GetTexture(0, &texture_));
  fvfValid_ = SUCCEEDED(device->GetFVF(&fvf_));
  stream_ = nullptr;
  streamValid_ = SUCCEEDED(device->GetStreamSource(0, &stream_, &streamOffset_, &streamStride_));
}

void DeviceStateSaver::Restore() {
  if (!device_) return;
  for (size_t i = 0; i < render_.size(); ++i)
    if (render_[i].valid && render_[i].changed) device_->SetRenderState(kRenderStates[i], render_[i].value);
  for (size_t i = 0; i < stage_.size(); ++i)
    if (stage_[i].valid && stage_[i].changed)
      device_->SetTextureStageState(kStageStates[i].first, kStageStates[i].second, stage_[i].value);
  for (size_t i = 0; i < sampler_.size(); ++i)
    if (sampler_[i].valid && sampler_[i].changed) device_->SetSamplerState(0, kSamplerStates[i], sampler_[i].value);
  if (textureValid_) device_->SetTexture(0, texture_);
  if (fvfValid_) device_->SetFVF(fvf_);
  if (streamValid_) device_->SetStreamSource(0, stream_, streamOffset_, streamStride_);
  // Must come last: it releases the texture and stream just set, and clears device_, so a second
  // Restore does nothing.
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
