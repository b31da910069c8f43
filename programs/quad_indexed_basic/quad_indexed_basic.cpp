// quad_indexed_basic: a Gouraud-shaded square of coloured pre-transformed vertices from (50, 50) to
// (250, 250), drawn from a vertex buffer and a 32-bit index buffer; F1 toggles wireframe.
#include "frame/frame.h"
#include "quads/quads.h"

namespace {

IDirect3DVertexBuffer9* vertexBuffer = nullptr;
IDirect3DIndexBuffer9* indexBuffer = nullptr;

constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kCyan = 0xFF00FFFF;

// Vertices 3 and 5 repeat corners that no index names.
const ColoredVertex kVertices[6] = {
    {50, 50, QuadDepth, QuadRhw, kRed},     {250, 250, QuadDepth, QuadRhw, kGreen},
    {50, 250, QuadDepth, QuadRhw, kCyan},   {50, 50, QuadDepth, QuadRhw, kRed},
    {250, 50, QuadDepth, QuadRhw, kCyan},   {250, 250, QuadDepth, QuadRhw, kGreen},
};
constexpr UINT kDrawnVertices = 5;  // vertices 0 to 4, the span the indices name

}  // namespace

HRESULT SetUpDemo(HWND window) {
  const TriangleIndices triangles[2] = {TriangleIndices(0, 1, 2), TriangleIndices(0, 4, 1)};
  CreateQuadBuffers(d3dDevice, kVertices, sizeof kVertices, ColoredVertexFormat, triangles, 2, &vertexBuffer,
                    &indexBuffer);
  return S_OK;
}

void ReleaseDemo() { ReleaseQuadBuffers(&vertexBuffer, &indexBuffer); }

void PrepareFrame() {}

void DrawFrame() {
  d3dDevice->SetStreamSource(0, vertexBuffer, 0, sizeof(ColoredVertex));
  d3dDevice->SetFVF(ColoredVertexFormat);
  d3dDevice->SetIndices(indexBuffer);
  d3dDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kDrawnVertices, 0, 2);
}
