// Device: setting and reading states, bindings, viewport, scissor rectangle and transforms.
#include <string>

#include "d3d9/device.h"
#include "d3d9/index_buffer.h"
#include "d3d9/state_block.h"
#include "d3d9/texture.h"
#include "d3d9/vertex_buffer.h"
#include "runtime/counters.h"
#include "runtime/trace.h"

namespace tw::d3d {
namespace {

// Trace text for a state value: up to 65535 in decimal, from 65536 on through trace::Hex, so a
// packed value such as the colour 0xFF00FF00 keeps its bytes readable.
std::string Value(DWORD v) { return v > 0xFFFF ? trace::Hex(v) : std::to_string(v); }

}  // namespace

// Indexes state_.render with no range check of its own; SetRenderState tests the type with
// IsRenderState before it calls this. Setting the value already held returns early, so it neither
// counts as a state change nor dirties the pipeline.
void Device::ApplyRenderState(DWORD type, DWORD value) {
  if (state_.render[type] == value) return;
  ++counters::Current().stateChanges;
  state_.render[type] = value;
  pipelineDirty_ = true;
  // The scissor test shares viewportDirty_ with the viewport and the scissor rectangle, so
  // switching it on or off must raise that flag as well as pipelineDirty_.
  if (type == D3DRS_SCISSORTESTENABLE) viewportDirty_ = true;
}

// Stage and type both become array indexes unchecked, so the caller must have tested them, as
// SetTextureStageState does.
void Device::ApplyStageState(DWORD stage, DWORD type, DWORD value) {
  if (state_.stage[stage][type] == value) return;
  ++counters::Current().stateChanges;
  state_.stage[stage][type] = value;
  pipelineDirty_ = true;
}

void Device::ApplySamplerState(DWORD sampler, DWORD type, DWORD value) {
  if (state_.sampler[sampler][type] == value) return;
  ++counters::Current().stateChanges;
  state_.sampler[sampler][type] = value;
  pipelineDirty_ = true;
}

// Compares pointers, not contents: binding the same texture again is no change, even if its texels
// were rewritten in between. A null texture empties the stage.
void Device::ApplyTexture(DWORD stage, Texture* texture) {
  if (state_.textures[stage] == texture) return;
  ++counters::Current().stateChanges;
  AssignHeld(state_.textures[stage], texture);
  pipelineDirty_ = true;
}

void Device::ApplyStreamSource(UINT stream, VertexBuffer* buffer, UINT offset, UINT stride) {
  // A reference into the live state, not a copy, so the comparison has to come before the
  // assignments; after them it would find nothing changed.
  const StreamSource& s = state_.streams[stream];
  // One call counts at most once: moving the offset from 0 to 64 and the stride from 20 to 24
  // together adds 1, and repeating that call adds 0.
  if (s.buffer != buffer || s.offset != offset || s.stride != stride) ++counters::Current().stateChanges;
  AssignHeld(state_.streams[stream].buffer, buffer);
  state_.streams[stream].offset = offset;
  state_.streams[stream].stride = stride;
}

// Counts before it assigns, since the test needs the old buffer. Null is a valid value and leaves
// no index buffer bound.
void Device::ApplyIndices(IndexBuffer* indices) {
  if (state_.indices != indices) ++counters::Current().stateChanges;
  AssignHeld(state_.indices, indices);
}

void Device::ApplyFvf(DWORD fvf) {
  if (state_.fvf != fvf) ++counters::Current().stateChanges;
  state_.fvf = fvf;
}

// Raises viewportDirty_ even for an equal viewport, and leaves the state change counter alone;
// ApplyScissor does the same.
void Device::ApplyViewport(const D3DVIEWPORT9& viewport) {
  state_.viewport = viewport;
  viewportDirty_ = true;
}

void Device::ApplyScissor(const RECT& rect) {
  state_.scissor = rect;
  viewportDirty_ = true;
}

// Takes a slot from DeviceState::TransformSlot, not a D3DTRANSFORMSTATETYPE; a negative slot must
// have been refused before. Neither dirty flag is raised here.
void Device::ApplyTransform(int slot, const D3DMATRIX& matrix) { state_.transforms[slot] = matrix; }

// While recording_ is set, the call goes into the recording and the device's own state stays as it
// was, so GetRenderState still returns the old value. The other setters that test recording_ work
// the same way.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  trace::Call call("IDirect3DDevice9::SetRenderState");
  if (call.Writes()) call.Arg(int64_t(state)).Arg(Value(value));
  // Must precede both branches: ApplyRenderState uses the number as an index, and a refused state
  // must not enter a recording either.
  if (!DeviceState::IsRenderState(state)) return call.Result(D3DERR_INVALIDCALL);
  if (recording_) recording_->RecordRenderState(state, value);
  else ApplyRenderState(state, value);
  return call.Result(D3D_OK);
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  trace::Call call("IDirect3DDevice9::GetRenderState");
  if (call.Writes()) call.Arg(int64_t(state));
  // Pointer and state are tested before anything is written, so a failed call leaves the caller's
  // variable untouched.
  if (!value || !DeviceState::IsRenderState(state)) return call.Result(D3DERR_INVALIDCALL);
  *value = state_.render[state];
  if (call.Writes()) call.Out(Value(*value));
  return call.Result(D3D_OK);
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  trace::Call call("IDirect3DDevice9::SetTextureStageState");
  if (call.Writes()) call.Arg(int64_t(stage)).Arg(int64_t(type)).Arg(Value(value));
  // The comparison is unsigned, so a stage of 0xFFFFFFFF is refused as too large instead of
  // passing as -1.
  if (stage >= DWORD(DeviceState::kStages) || !DeviceState::IsStageState(type)) return call.Result(D3DERR_INVALIDCALL);
  if (recording_) recording_->RecordStageState(stage, type, value);
  else ApplyStageState(stage, type, value);
  return call.Result(D3D_OK);
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  trace::Call call("IDirect3DDevice9::GetTextureStageState");
  if (call.Writes()) call.Arg(int64_t(stage)).Arg(int64_t(type));
  if (!value || stage >= DWORD(DeviceState::kStages) || !DeviceState::IsStageState(type))
    return call.Result(D3DERR_INVALIDCALL);
  *value = state_.stage[stage][type];
  if (call.Writes()) call.Out(Value(*value));
  return call.Result(D3D_OK);
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  trace::Call call("IDirect3DDevice9::SetSamplerState");
  if (call.Writes()) call.Arg(int64_t(sampler)).Arg(int64_t(type)).Arg(Value(value));
  // Samplers have a limit of their own, kSamplers, apart from the kStages that bounds textures and
  // stage states.
  if (sampler >= DWORD(DeviceState::kSamplers) || !DeviceState::IsSamplerState(type))
    return call.Result(D3DERR_INVALIDCALL);
  if (recording_) recording_->RecordSamplerState(sampler, type, value);
  else ApplySamplerState(sampler, type, value);
  return call.Result(D3D_OK);
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  trace::Call call("IDirect3DDevice9::GetSamplerState");
  if (call.Writes()) call.Arg(int64_t(sampler)).Arg(int64_t(type));
  if (!value || sampler >= DWORD(DeviceState::kSamplers) || !DeviceState::IsSamplerState(type))
    return call.Result(D3DERR_INVALIDCALL);
  *value = state_.sampler[sampler][type];
  if (call.Writes()) call.Out(Value(*value));
  return call.Result(D3D_OK);
}

// Only this device's textures can be set.
HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  trace::Call call("IDirect3DDevice9::SetTexture");
  if (call.Writes()) call.Arg(int64_t(stage)).Arg(static_cast<const void*>(texture));
  if (stage >= DWORD(DeviceState::kStages)) return call.Result(D3DERR_INVALIDCALL);
  Texture* t = static_cast<Texture*>(texture);
  // The owner is tested before recording as well as before applying, so a texture of another
  // device cannot enter a recording through this call. Null skips the test and unbinds the stage.
  if (t && t->Owner() != this) return call.Result(D3DERR_INVALIDCALL);
  if (recording_) recording_->RecordTexture(stage, t);
  else ApplyTexture(stage, t);
  return call.Result(D3D_OK);
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  trace::Call call("IDirect3DDevice9::GetTexture");
  if (call.Writes()) call.Arg(int64_t(stage));
  if (!texture || stage >= DWORD(DeviceState::kStages)) return call.Result(D3DERR_INVALIDCALL);
  Texture* t = state_.textures[stage];
  // By the COM rule the caller receives a reference of its own and must Release it. An empty stage
  // also succeeds, with null and no reference added.
  if (t) t->AddRefProgram();
  *texture = t;
  if (call.Writes()) call.Out(trace::Name(static_cast<IDirect3DTexture9*>(t)));
  return call.Result(D3D_OK);
}

// Offset and stride are taken as given; the checks here cover the stream number and the buffer's
// owner. With a null buffer both are still stored beside it.
HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  trace::Call call("IDirect3DDevice9::SetStreamSource");
  if (call.Writes())
    call.Arg(int64_t(stream)).Arg(static_cast<const void*>(buffer)).Arg(int64_t(offset)).Arg(int64_t(stride));
  if (stream >= UINT(DeviceState::kStreams)) return call.Result(D3DERR_INVALIDCALL);
  VertexBuffer* vb = static_cast<VertexBuffer*>(buffer);
  if (vb && vb->Owner() != this) return call.Result(D3DERR_INVALIDCALL);
  if (recording_) recording_->RecordStreamSource(stream, vb, offset, stride);
  else ApplyStreamSource(stream, vb, offset, stride);
  return call.Result(D3D_OK);
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) {
  trace::Call call("IDirect3DDevice9::GetStreamSource");
  if (call.Writes()) call.Arg(int64_t(stream));
  // All three outputs are required, even from a caller that wants just one of them.
  if (!buffer || !offset || !stride || stream >= UINT(DeviceState::kStreams)) return call.Result(D3DERR_INVALIDCALL);
  const StreamSource& s = state_.streams[stream];
  if (s.buffer) s.buffer->AddRefProgram();
  *buffer = s.buffer;
  *offset = s.offset;
  *stride = s.stride;
  return call.Result(D3D_OK);
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* indices) {
  trace::Call call("IDirect3DDevice9::SetIndices");
  if (call.Writes()) call.Arg(static_cast<const void*>(indices));
  IndexBuffer* ib = static_cast<IndexBuffer*>(indices);
  if (ib && ib->Owner() != this) return call.Result(D3DERR_INVALIDCALL);
  if (recording_) recording_->RecordIndices(ib);
  else ApplyIndices(ib);
  return call.Result(D3D_OK);
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** indices) {
  trace::Call call("IDirect3DDevice9::GetIndices");
  if (!indices) return call.Result(D3DERR_INVALIDCALL);
  // As in GetTexture, the reference is added for the caller, and having no index buffer bound is a
  // success that returns null.
  if (state_.indices) state_.indices->AddRefProgram();
  *indices = state_.indices;
  return call.Result(D3D_OK);
}

// The FVF bits are not checked here: any combination returns D3D_OK and, outside a recording, is
// what GetFVF reads back.
HRESULT Device::SetFVF(DWORD fvf) {
  trace::Call call("IDirect3DDevice9::SetFVF");
  if (call.Writes()) call.Arg(trace::Hex(fvf));
  if (recording_) recording_->RecordFvf(fvf);
  else ApplyFvf(fvf);
  return call.Result(D3D_OK);
}

HRESULT Device::GetFVF(DWORD* fvf) {
  trace::Call call("IDirect3DDevice9::GetFVF");
  if (!fvf) return call.Result(D3DERR_INVALIDCALL);
  *fvf = state_.fvf;
  return call.Result(D3D_OK);
}

// The device has fixed-function processing only: no shader can be set, null can.
HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) {
  trace::Call call("IDirect3DDevice9::SetVertexShader");
  call.Arg(static_cast<const void*>(shader));
  // Nothing is stored or recorded. Null asks for fixed-function processing, which is in force
  // anyway, and GetVertexShader answers null to match.
  return call.Result(shader ? D3DERR_INVALIDCALL : D3D_OK);
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** shader) {
  trace::Call call("IDirect3DDevice9::GetVertexShader");
  if (!shader) return call.Result(D3DERR_INVALIDCALL);
  *shader = nullptr;
  return call.Result(D3D_OK);
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) {
  trace::Call call("IDirect3DDevice9::SetPixelShader");
  call.Arg(static_cast<const void*>(shader));
  return call.Result(shader ? D3DERR_INVALIDCALL : D3D_OK);
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** shader) {
  trace::Call call("IDirect3DDevice9::GetPixelShader");
  if (!shader) return call.Result(D3DERR_INVALIDCALL);
  *shader = nullptr;
  return call.Result(D3D_OK);
}

// The viewport lies inside the back buffer, is not empty, and its depth range inside [0, 1].
HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
  trace::Call call("IDirect3DDevice9::SetViewport");
  // Null has to be refused before the trace text is built, because that text reads the viewport's
  // fields.
  if (!viewport) return call.Result(D3DERR_INVALIDCALL);
  if (call.Writes())
    call.Arg(trace::RectText(viewport->X, viewport->Y, long(viewport->X) + viewport->Width,
                             long(viewport->Y) + viewport->Height));
  const D3DVIEWPORT9& v = *viewport;
  // The sums are made in 64 bits: X = 0xFFFFFFFF with Width = 2 would wrap to 1 in 32 bits and
  // pass, but here gives 4294967297 and is refused. The depth tests are negated so that a NaN,
  // which fails every comparison, is refused too. MinZ and MaxZ are not compared with each other.
  if (v.Width == 0 || v.Height == 0 || uint64_t(v.X) + v.Width > config_.width ||
      uint64_t(v.Y) + v.Height > config_.height || !(v.MinZ >= 0.f && v.MinZ <= 1.f) ||
      !(v.MaxZ >= 0.f && v.MaxZ <= 1.f))
    return call.Result(D3DERR_INVALIDCALL);
  if (recording_) recording_->RecordViewport(v);
  else ApplyViewport(v);
  return call.Result(D3D_OK);
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) {
  trace::Call call("IDirect3DDevice9::GetViewport");
  if (!viewport) return call.Result(D3DERR_INVALIDCALL);
  *viewport = state_.viewport;
  return call.Result(D3D_OK);
}

HRESULT Device::SetScissorRect(const RECT* rect) {
  trace::Call call("IDirect3DDevice9::SetScissorRect");
  if (!rect) return call.Result(D3DERR_INVALIDCALL);
  if (call.Writes()) call.Arg(trace::RectText(rect->left, rect->top, rect->right, rect->bottom));
  // An empty rectangle passes: left = right = 10 is valid, left = 11 with right = 10 is not. The
  // right and bottom edges are not held against the back buffer size here.
  if (rect->left < 0 || rect->top < 0 || rect->left > rect->right || rect->top > rect->bottom)
    return call.Result(D3DERR_INVALIDCALL);
  if (recording_) recording_->RecordScissor(*rect);
  else ApplyScissor(*rect);
  return call.Result(D3D_OK);
}

HRESULT Device::GetScissorRect(RECT* rect) {
  trace::Call call("IDirect3DDevice9::GetScissorRect");
  if (!rect) return call.Result(D3DERR_INVALIDCALL);
  *rect = state_.scissor;
  return call.Result(D3D_OK);
}

// The device keeps the world (matrix 0), view, projection and texture transforms.
HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  trace::Call call("IDirect3DDevice9::SetTransform");
  call.Arg(int64_t(state));
  // Maps the state to an index into state_.transforms; a negative slot means that the device keeps
  // no such transform, and the call fails before anything is indexed.
  int slot = DeviceState::TransformSlot(state);
  if (!matrix || slot < 0) return call.Result(D3DERR_INVALIDCALL);
  if (recording_) recording_->RecordTransform(slot, *matrix);
  else ApplyTransform(slot, *matrix);
  return call.Result(D3D_OK);
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  trace::Call call("IDirect3DDevice9::GetTransform");
  call.Arg(int64_t(state));
  // The same mapping as in SetTransform, so a matrix is read back under the state it was set with.
  int slot = DeviceState::TransformSlot(state);
  if (!matrix || slot < 0) return call.Result(D3DERR_INVALIDCALL);
  *matrix = state_.transforms[slot];
  return call.Result(D3D_OK);
}

}  // namespace tw::d3d
