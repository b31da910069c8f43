/*
 * Creates, fills and frees the buffers that indexed quads are drawn from. The vertex buffer is
 * created and filled before the index buffer is begun, and release goes the other way round. Both
 * functions work through the caller's pointers, which should start out null so that release after
 * a partial failure can tell which buffers exist.
 */
#include "quads/quads.h"

#include <cstring>

HRESULT CreateQuadBuffers(IDirect3DDevice9* device, const void* vertices, UINT vertexBytes, DWORD fvf,
                          const TriangleIndices* triangles, UINT triangleCount,
                          IDirect3DVertexBuffer9** vertexBuffer, IDirect3DIndexBuffer9** indexBuffer) {
  if (device == nullptr) return E_FAIL;
  if (FAILED(device->CreateVertexBuffer(vertexBytes, 0, fvf, D3DPOOL_DEFAULT, vertexBuffer, nullptr)))
    return E_FAIL;
  void* data = nullptr;
  if (FAILED((*vertexBuffer)->Lock(0, vertexBytes, &data, 0)) || data == nullptr) return E_FAIL;
  std::memcpy(data, vertices, vertexBytes);
  (*vertexBuffer)->Unlock();

  // One quad's two triangles hold six 32-bit indices, 24 bytes.
  UINT indexBytes = triangleCount * sizeof(TriangleIndices);
  if (FAILED(device->CreateIndexBuffer(indexBytes, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, indexBuffer, nullptr)))
    return E_FAIL;
  data = nullptr;
  if (FAILED((*indexBuffer)->Lock(0, indexBytes, &data, 0)) || data == nullptr) return E_FAIL;
  std::memcpy(data, triangles, indexBytes);
  (*indexBuffer)->Unlock();
  return S_OK;
}

void ReleaseQuadBuffers(IDirect3DVertexBuffer9** vertexBuffer, IDirect3DIndexBuffer9** indexBuffer) {
  if (*indexBuffer) {
    (*indexBuffer)->Release();
    *indexBuffer = nullptr;
  }
  if (*vertexBuffer) {
    (*vertexBuffer)->Release();
    *vertexBuffer = nullptr;
  }
}
