// quads: the vertex records and quad buffers shared by every quad drawing, the F1 fill-mode
// switch, and the per-glyph measurement and layouts of the glyph programs. Uses only <windows.h>,
// <d3d9.h> and the text surface module.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include "quads/vertices.h"
#include "quads/glyph_measure.h"
#include "quads/glyph_layout.h"

// Creates the vertex buffer (usage 0, `fvf`, default pool) and the 32-bit index buffer (usage 0,
// default pool) and fills them with the given arrays. E_FAIL at the first creation or lock that
// fails; a buffer created before the failure stays in its out-pointer for the caller to release.
HRESULT CreateQuadBuffers(IDirect3DDevice9* device, const void* vertices, UINT vertexBytes, DWORD fvf,
                          const TriangleIndices* triangles, UINT triangleCount,
                          IDirect3DVertexBuffer9** vertexBuffer, IDirect3DIndexBuffer9** indexBuffer);

// Releases the index buffer, then the vertex buffer, each only when it exists, nulling the pointers.
void ReleaseQuadBuffers(IDirect3DVertexBuffer9** vertexBuffer, IDirect3DIndexBuffer9** indexBuffer);

// F1: switches the program's device (d3dDevice) between solid and wireframe filling, then asks for a
// frame at once (Render; the pacer may refuse it).
void ToggleFillMode();
