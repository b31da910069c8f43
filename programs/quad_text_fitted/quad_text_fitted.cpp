// quad_text_fitted: one indexed quad refitted every frame to the measured size of its text, at
// TextOrigin, sampling only the text's part of the 256 x 256 texture (coordinates over 255).
#include "frame/frame.h"
#include "quads/quads.h"
#include "textsurface/textsurface.h"

#include <cstring>

namespace {

const WCHAR kText[] = u"퇴근전 커밋!..asFF.고고씽";
constexpr int kFontHeight = 20;
// The divisor is the texture size minus one, 256 - 1 = 255, as in the glyph layouts.
constexpr float kTexelScale = static_cast<float>(FixedSurfaceSize - 1);

TextSurface textSurface;
IDirect3DTexture9* textTexture = nullptr;
// Written by PrepareFrame and read by DrawFrame. While it is still zero, the fitted quad has no
// area.
TextExtent textExtent = {};
IDirect3DVertexBuffer9* vertexBuffer = nullptr;
IDirect3DIndexBuffer9* indexBuffer = nullptr;

// Transfers the extent of the surface and rewrites the quad to the extent's size.
HRESULT FitQuadToText(const TextExtent& extent) {
  // Without a texture the vertex buffer keeps the 50 x 50 quad written by SetUpDemo, and that
  // square stays in view.
  if (textTexture == nullptr) return E_FAIL;
  // The transfer comes before the lock, so the texture still takes the new text when the vertex
  // buffer cannot be written.
  TransferTextSurface(textSurface, textTexture, extent.cx, extent.cy, FixedSurfaceSize);
  float right = static_cast<float>(extent.cx) + TextOrigin.x;
  float bottom = static_cast<float>(extent.cy) + TextOrigin.y;
  // With TextOrigin.x at 50, an extent 204 wide gives right = 254 and u = 204 / 255 = 0.8.
  float u = static_cast<float>(extent.cx) / kTexelScale;
  float v = static_cast<float>(extent.cy) / kTexelScale;
  TexturedVertex quad[4];
  WriteQuad(quad, TextOrigin.x, TextOrigin.y, right, bottom, 0.0f, 0.0f, u, v);
  void* data = nullptr;
  // On failure the buffer keeps its earlier vertices.
  if (vertexBuffer == nullptr || FAILED(vertexBuffer->Lock(0, sizeof quad, &data, 0)) || data == nullptr)
    return E_FAIL;
  std::memcpy(data, quad, sizeof quad);
  vertexBuffer->Unlock();
  return S_OK;
}

}  // namespace

HRESULT SetUpDemo(HWND window) {
  textSurface.font = CreateTextFont(kFontHeight);
  d3dDevice->CreateTexture(FixedSurfaceSize, FixedSurfaceSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                           &textTexture, nullptr);
  // The texture is created first because the surface is told here whether it exists.
  CreateTextSurface(&textSurface, FixedSurfaceSize, FixedSurfaceSize, textTexture != nullptr);
  // Each frame transfers only the text's extent, so this fill sets the texels outside it.
  if (textTexture) FillTextureWithKey(textTexture, FixedSurfaceSize, FixedSurfaceSize);

  TexturedVertex vertices[4];  // a 50 x 50 quad showing the whole texture until the first frame
  WriteQuad(vertices, TextOrigin.x, TextOrigin.y, TextOrigin.x + 50, TextOrigin.y + 50, 0.0f, 0.0f, 1.0f, 1.0f);
  TriangleIndices triangles[2];
  WriteQuadIndices(triangles, 1);
  CreateQuadBuffers(d3dDevice, vertices, sizeof vertices, TexturedVertexFormat, triangles, 2, &vertexBuffer,
                    &indexBuffer);
  return S_OK;
}

void ReleaseDemo() {
  ReleaseQuadBuffers(&vertexBuffer, &indexBuffer);
  if (textTexture) {
    textTexture->Release();
    textTexture = nullptr;
  }
  ReleaseTextSurface(&textSurface);
}

void PrepareFrame() {
  // The extent must be measured before DrawFrame, which sizes both the transfer and the quad by
  // it.
  MeasureText(textSurface.dc, kText, static_cast<int>(wcslen(kText)), &textExtent);
}

void DrawFrame() {
  // The text has to be in the surface before FitQuadToText copies that surface to the texture.
  TextOutW(textSurface.dc, 0, 0, kText, static_cast<int>(wcslen(kText)));
  FitQuadToText(textExtent);
  d3dDevice->SetPixelShader(nullptr);
  d3dDevice->SetTexture(0, textTexture);
  d3dDevice->SetStreamSource(0, vertexBuffer, 0, sizeof(TexturedVertex));
  d3dDevice->SetFVF(TexturedVertexFormat);
  d3dDevice->SetIndices(indexBuffer);
  d3dDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
}
