/*
 * Supplies what a vertex buffer adds to the shared BufferObject base: its interface identity, its
 * trace names and a GetDesc that also reports the FVF.
 */
#include "d3d9/vertex_buffer.h"

#include "d3d9/device.h"

namespace tw::d3d {
namespace {
const ComClass kClass("IDirect3DVertexBuffer9", {&IID_IDirect3DResource9, &IID_IDirect3DVertexBuffer9});
// Filled by position, so the names must keep the order of BufferNames' fields, or calls would be
// traced under the wrong method.
const BufferNames kNames = {
    "IDirect3DVertexBuffer9::GetDevice", "IDirect3DVertexBuffer9::SetPriority",
    "IDirect3DVertexBuffer9::GetPriority", "IDirect3DVertexBuffer9::PreLoad", "IDirect3DVertexBuffer9::GetType",
    "IDirect3DVertexBuffer9::Lock", "IDirect3DVertexBuffer9::Unlock"};
}  // namespace

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : BufferObject(kClass, kNames, D3DRTYPE_VERTEXBUFFER, device, device, length, usage, pool),
      fvf_(fvf) {}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  trace::Call call("IDirect3DVertexBuffer9::GetDesc");
  if (!desc) return call.Result(D3DERR_INVALIDCALL);
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, Size(), fvf_};
  return call.Result(D3D_OK);
}

}  // namespace tw::d3d
