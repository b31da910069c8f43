// glyph_quads_row: the string as one textured quad per glyph in one row from TextOrigin, 2 pixels
// between glyphs; texture and DIB section are re-created at the measured size every frame.
#include "frame/frame.h"
#include "quads/quads.h"
#include "textsurface/textsurface.h"

namespace {

const WCHAR kText[] = u"퇴근전 커밋!..asFF.고고씽";
constexpr int kFontHeight = 20;
constexpr int kPlaceholderSize = 16;

TextSurface textSurface;
IDirect3DTexture9* textTexture = nullptr;
TextExtent textExtent = {};
UINT glyphCount = 0;
IDirect3DVertexBuffer9* vertexBuffer = nullptr;
IDirect3DIndexBuffer9* indexBuffer = nullptr;

}  // namespace

HRESULT SetUpDemo(HWND window) {
  textSurface.font = CreateTextFont(kFontHeight);
  d3dDevice->CreateTexture(kPlaceholderSize, kPlaceholderSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                           &textTexture, nullptr);
  CreateTextSurfaceDc(&textSurface, textTexture != nullptr);

  TexturedVertex vertices[4 * GlyphBatchQuads] = {};
  WriteQuad(vertices, TextOrigin.x, TextOrigin.y, TextOrigin.x + 50, TextOrigin.y + 50, 0.0f, 0.0f, 1.0f, 1.0f);
  TriangleIndices triangles[2 * GlyphBatchQuads];
  WriteQuadIndices(triangles, GlyphBatchQuads);
  CreateQuadBuffers(d3dDevice, vertices, sizeof vertices, TexturedVertexFormat, triangles, 2 * GlyphBatchQuads,
                    &vertexBuffer, &indexBuffer);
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
  glyphCount = static_cast<UINT>(wcslen(kText));
  MeasureGlyphRun(textSurface.dc, kText, &textExtent);
}

void DrawFrame() {
  LayoutGlyphRow({d3dDevice, &textTexture, &textSurface, vertexBuffer}, kText, &glyphCount, textExtent);
  // After a failed layout the count may still be the string's length: never past the batch.
  UINT quads = glyphCount < GlyphBatchQuads ? glyphCount : GlyphBatchQuads;
  d3dDevice->SetPixelShader(nullptr);
  d3dDevice->SetTexture(0, textTexture);
  d3dDevice->SetStreamSource(0, vertexBuffer, 0, sizeof(TexturedVertex));
  d3dDevice->SetFVF(TexturedVertexFormat);
  d3dDevice->SetIndices(indexBuffer);
  d3dDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * quads, 0, 2 * quads);
}
