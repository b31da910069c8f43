/*
 * Sets up an index buffer on top of BufferObject, which receives the class, the traced method
 * names and the memory settings. Only the index format and its description are added here.
 */
#include "d3d9/index_buffer.h"

#include "d3d9/device.h"

namespace tw::d3d {
namespace {
const ComClass kClass("IDirect3DIndexBuffer9", {&IID_IDirect3DResource9, &IID_IDirect3DIndexBuffer9});
// The names are matched by position, so their order must follow the members of BufferNames.
const BufferNames kNames = {
    "IDirect3DIndexBuffer9::GetDevice", "IDirect3DIndexBuffer9::SetPriority",
    "IDirect3DIndexBuffer9::GetPriority", "IDirect3DIndexBuffer9::PreLoad", "IDirect3DIndexBuffer9::GetType",
    "IDirect3DIndexBuffer9::Lock", "IDirect3DIndexBuffer9::Unlock"};
}  // namespace

IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : BufferObject(kClass, kNames, D3DRTYPE_INDEXBUFFER, device, device, length, usage, pool),
      format_(format) {}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  trace::Call call("IDirect3DIndexBuffer9::GetDesc");
  if (!desc) return call.Result(D3DERR_INVALIDCALL);
  *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, Size()};
  return call.Result(D3D_OK);
}

}  // namespace tw::d3d
