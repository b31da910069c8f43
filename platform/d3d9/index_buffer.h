// IndexBuffer: 16- or 32-bit indices in system memory.
#pragma once

#include "d3d9/buffer_object.h"

namespace tw::d3d {

class IndexBuffer final : public BufferObject<IDirect3DIndexBuffer9> {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  HRESULT STDMETHODCALLTYPE GetDesc(D3DINDEXBUFFER_DESC* desc) override;

  bool Is32Bit() const { return format_ == D3DFMT_INDEX32; }
  // Bytes per index: six indices take 24 bytes as D3DFMT_INDEX32 and 12 otherwise, since any other
  // format counts as 16-bit.
  UINT IndexSize() const { return Is32Bit() ? 4 : 2; }

 private:
  D3DFORMAT format_;
};

}  // namespace tw::d3d
