// VertexBuffer: vertex data in system memory; its FVF (possibly 0) is only reported by GetDesc,
// drawing reads the device's current FVF.
#pragma once

#include "d3d9/buffer_object.h"

namespace tw::d3d {

class VertexBuffer final : public BufferObject<IDirect3DVertexBuffer9> {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

 private:
  DWORD fvf_;
};

}  // namespace tw::d3d
