// BufferStorage: the bytes of a vertex or index buffer and the rules of locking them.
//
// Lock(offset, size): size 0 means from offset to the end; a range that does not lie inside the
// buffer fails. Locks nest (each Lock needs its Unlock); D3DLOCK_DISCARD and D3DLOCK_NOOVERWRITE
// change nothing here, since there is no drawing in flight: the bytes stay as they were, which is
// one of the contents a discarded buffer may have.
#pragma once

#include <cstdint>
#include <vector>

#include <d3d9.h>

#include "runtime/allocation.h"

namespace tw::d3d {

class BufferStorage {
 public:
  // Throws std::bad_alloc when the bytes cannot be had.
  explicit BufferStorage(UINT size) : bytes_(allocation::Buffer<uint8_t>(size, 0)) {}

  UINT Size() const { return UINT(bytes_.size()); }
  const uint8_t* Data() const { return bytes_.data(); }

  HRESULT Lock(UINT offset, UINT size, void** data) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    uint64_t end = size == 0 ? bytes_.size() : uint64_t(offset) + size;
    if (offset >= bytes_.size() || end > bytes_.size()) return D3DERR_INVALIDCALL;
    ++locks_;
    *data = bytes_.data() + offset;
    return D3D_OK;
  }

  HRESULT Unlock() {
    if (locks_ == 0) return D3DERR_INVALIDCALL;
    --locks_;
    return D3D_OK;
  }

 private:
  std::vector<uint8_t> bytes_;
  int locks_ = 0;
};

}  // namespace tw::d3d
