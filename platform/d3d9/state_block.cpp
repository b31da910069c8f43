/*
 * Keeps a mask of included states beside a full DeviceState of values, and moves values between
 * that copy and the device. The Include methods set mask bits only, while the Record methods store
 * a value and set its bit together. CaptureFromDevice and ApplyToDevice then walk the same mask in
 * opposite directions and leave it unchanged, so a block can be captured and applied repeatedly.
 * Texture and buffer pointers go through AssignHeld wherever they change after construction, and
 * the destructor gives them up the same way.
 */
#include "d3d9/state_block.h"

#include "d3d9/device.h"
#include "d3d9/index_buffer.h"
#include "d3d9/texture.h"
#include "d3d9/vertex_buffer.h"
#include "runtime/trace.h"

namespace tw::d3d {
namespace {
const ComClass kStateBlockClass("IDirect3DStateBlock9", {&IID_IDirect3DStateBlock9});
}  // namespace

// Copying the device's state brings its texture and buffer pointers along without a hold on them.
// They are cleared by plain assignment, not AssignHeld, because the block has no hold to give up
// yet.
StateBlock::StateBlock(Device* device)
    : ComObject(kStateBlockClass, device), device_(device), values_(device->State()) {
  // values_ starts as a copy of plain values only: it holds no pointers until they are recorded.
  for (auto& t : values_.textures) t = nullptr;
  for (auto& s : values_.streams) s = {};
  values_.indices = nullptr;
}

// Assigning null drops each hold the block still has. The casts give the null the pointer type of
// its slot.
StateBlock::~StateBlock() {
  for (auto& t : values_.textures) AssignHeld(t, static_cast<Texture*>(nullptr));
  for (auto& s : values_.streams) AssignHeld(s.buffer, static_cast<VertexBuffer*>(nullptr));
  AssignHeld(values_.indices, static_cast<IndexBuffer*>(nullptr));
}

// Sets mask bits only. Pointer slots stay null until something is captured or recorded, so
// applying before that would pass null textures and buffers to the device. The FVF is missing
// below because IncludeVertexStates adds it.
void StateBlock::IncludeAll() {
  IncludePixelStates();
  IncludeVertexStates();
  mask_.textures.set();
  mask_.streams.set();
  mask_.transforms.set();
  mask_.indices = mask_.viewport = mask_.scissor = true;
}

// Pixel states: every render state outside vertex processing, and fog, which belongs to both.
void StateBlock::IncludePixelStates() {
  for (DWORD i = 0; i < DWORD(DeviceState::kRenderStates); ++i)
    if (DeviceState::IsRenderState(i) && !DeviceState::IsVertexRenderState(i)) mask_.render.set(i);
  // Set by name, so the fog states are included even where the loop above skips them as vertex
  // states.
  for (DWORD fog : {D3DRS_FOGENABLE, D3DRS_FOGCOLOR, D3DRS_FOGTABLEMODE, D3DRS_FOGSTART, D3DRS_FOGEND,
                    D3DRS_FOGDENSITY})
    mask_.render.set(fog);
  for (DWORD s = 0; s < DWORD(DeviceState::kStages); ++s)
    for (DWORD t = 0; t < DWORD(DeviceState::kStageStates); ++t)
      if (DeviceState::IsStageState(t)) mask_.stage[s].set(t);
  for (auto& sm : mask_.sampler)
    for (DWORD t = 0; t < DWORD(DeviceState::kSamplerStates); ++t)
      if (DeviceState::IsSamplerState(t)) sm.set(t);
}

void StateBlock::IncludeVertexStates() {
  for (DWORD i = 0; i < DWORD(DeviceState::kRenderStates); ++i)
    if (DeviceState::IsVertexRenderState(i)) mask_.render.set(i);
  // These two stage states are also reached by the pixel set's scan if IsStageState accepts them;
  // setting a bit twice does no harm.
  for (auto& st : mask_.stage) {
    st.set(D3DTSS_TEXCOORDINDEX);
    st.set(D3DTSS_TEXTURETRANSFORMFLAGS);
  }
  mask_.fvf = true;
}

// The array is written before the bitset could check the index, so the caller must pass a type
// below kRenderStates. Recording the same state again keeps the last value.
void StateBlock::RecordRenderState(DWORD type, DWORD value) {
  values_.render[type] = value;
  mask_.render.set(type);
}
void StateBlock::RecordStageState(DWORD stage, DWORD type, DWORD value) {
  values_.stage[stage][type] = value;
  mask_.stage[stage].set(type);
}
void StateBlock::RecordSamplerState(DWORD sampler, DWORD type, DWORD value) {
  values_.sampler[sampler][type] = value;
  mask_.sampler[sampler].set(type);
}
// A null texture is recorded like any other: its bit is set, so Apply passes null for that stage
// instead of leaving the stage alone.
void StateBlock::RecordTexture(DWORD stage, Texture* texture) {
  AssignHeld(values_.textures[stage], texture);
  mask_.textures.set(stage);
}
// Buffer, offset and stride share one mask bit, so they are captured and applied as a unit.
void StateBlock::RecordStreamSource(UINT stream, VertexBuffer* buffer, UINT offset, UINT stride) {
  AssignHeld(values_.streams[stream].buffer, buffer);
  values_.streams[stream].offset = offset;
  values_.streams[stream].stride = stride;
  mask_.streams.set(stream);
}
void StateBlock::RecordIndices(IndexBuffer* indices) {
  AssignHeld(values_.indices, indices);
  mask_.indices = true;
}
void StateBlock::RecordFvf(DWORD fvf) {
  values_.fvf = fvf;
  mask_.fvf = true;
}
void StateBlock::RecordViewport(const D3DVIEWPORT9& viewport) {
  values_.viewport = viewport;
  mask_.viewport = true;
}
void StateBlock::RecordScissor(const RECT& rect) {
  values_.scissor = rect;
  mask_.scissor = true;
}
// The slot indexes the transforms array directly and must be below kTransforms; ApplyTransform
// later receives the same index.
void StateBlock::RecordTransform(int slot, const D3DMATRIX& matrix) {
  values_.transforms[slot] = matrix;
  mask_.transforms.set(slot);
}

void StateBlock::CaptureFromDevice() {
  const DeviceState& d = device_->State();
  for (int i = 0; i < DeviceState::kRenderStates; ++i)
    if (mask_.render[i]) values_.render[i] = d.render[i];
  for (int s = 0; s < DeviceState::kStages; ++s)
    for (int t = 0; t < DeviceState::kStageStates && mask_.stage[s].any(); ++t)  // most are empty
      if (mask_.stage[s][t]) values_.stage[s][t] = d.stage[s][t];
  for (int s = 0; s < DeviceState::kSamplers; ++s)
    for (int t = 0; t < DeviceState::kSamplerStates && mask_.sampler[s].any(); ++t)  // most are empty
      if (mask_.sampler[s][t]) values_.sampler[s][t] = d.sampler[s][t];
  // A plain pointer copy would leave the block without a hold on the new texture, and the
  // destructor would then give up one it never took.
  for (int s = 0; s < DeviceState::kStages; ++s)
    if (mask_.textures[s]) AssignHeld(values_.textures[s], d.textures[s]);
  for (int s = 0; s < DeviceState::kStreams; ++s) {
    if (!mask_.streams[s]) continue;
    AssignHeld(values_.streams[s].buffer, d.streams[s].buffer);
    values_.streams[s].offset = d.streams[s].offset;
    values_.streams[s].stride = d.streams[s].stride;
  }
  for (int s = 0; s < DeviceState::kTransforms; ++s)
    if (mask_.transforms[s]) values_.transforms[s] = d.transforms[s];
  if (mask_.indices) AssignHeld(values_.indices, d.indices);
  if (mask_.fvf) values_.fvf = d.fvf;
  if (mask_.viewport) values_.viewport = d.viewport;
  if (mask_.scissor) values_.scissor = d.scissor;
}

// Writes go through the device's Apply methods, not into its state directly. States outside the
// mask are skipped, though values_ has entries for them from construction.
void StateBlock::ApplyToDevice() {
  Device& d = *device_;
  for (int i = 0; i < DeviceState::kRenderStates; ++i)
    if (mask_.render[i]) d.ApplyRenderState(DWORD(i), values_.render[i]);
  for (int s = 0; s < DeviceState::kStages; ++s)
    for (int t = 0; t < DeviceState::kStageStates && mask_.stage[s].any(); ++t)  // most are empty
      if (mask_.stage[s][t]) d.ApplyStageState(DWORD(s), DWORD(t), values_.stage[s][t]);
  for (int s = 0; s < DeviceState::kSamplers; ++s)
    for (int t = 0; t < DeviceState::kSamplerStates && mask_.sampler[s].any(); ++t)  // most are empty
      if (mask_.sampler[s][t]) d.ApplySamplerState(DWORD(s), DWORD(t), values_.sampler[s][t]);
  for (int s = 0; s < DeviceState::kStages; ++s)
    if (mask_.textures[s]) d.ApplyTexture(DWORD(s), values_.textures[s]);
  for (int s = 0; s < DeviceState::kStreams; ++s)
    if (mask_.streams[s])
      d.ApplyStreamSource(UINT(s), values_.streams[s].buffer, values_.streams[s].offset, values_.streams[s].stride);
  for (int s = 0; s < DeviceState::kTransforms; ++s)
    if (mask_.transforms[s]) d.ApplyTransform(s, values_.transforms[s]);
  if (mask_.indices) d.ApplyIndices(values_.indices);
  if (mask_.fvf) d.ApplyFvf(values_.fvf);
  if (mask_.viewport) d.ApplyViewport(values_.viewport);
  if (mask_.scissor) d.ApplyScissor(values_.scissor);
}

HRESULT StateBlock::GetDevice(IDirect3DDevice9** device) {
  trace::Call call("IDirect3DStateBlock9::GetDevice");
  if (!device) return call.Result(D3DERR_INVALIDCALL);
  AddRefDevice(device_, device);
  return call.Result(D3D_OK);
}

// Neither may run while the device records a block.
HRESULT StateBlock::Capture() {
  trace::Call call("IDirect3DStateBlock9::Capture");
  // The check sits here and in Apply, not in CaptureFromDevice or ApplyToDevice, so code that
  // calls those two directly gets no such refusal.
  if (device_->Recording()) return call.Result(D3DERR_INVALIDCALL);
  CaptureFromDevice();
  return call.Result(D3D_OK);
}

HRESULT StateBlock::Apply() {
  trace::Call call("IDirect3DStateBlock9::Apply");
  // Refusing before the first write leaves the device's states as they were.
  if (device_->Recording()) return call.Result(D3DERR_INVALIDCALL);
  ApplyToDevice();
  return call.Result(D3D_OK);
}

}  // namespace tw::d3d
