// glyph_quads_grid: the string as one textured quad per glyph in rows broken at its line feeds, rows
// line height + 4 pixels apart on screen and one line height apart in the texture; at most 19
// characters reach the layout and texture addressing is clamped.
#include "frame/frame.h"
#include "quads/quads.h"
#include "textsurface/textsurface.h"

namespace {

// Row lengths are 8, 5 and 4 characters, 19 with the two line feeds. The space and the line feeds
// get no quad, which leaves 16.
const WCHAR kText[] = u"퇴근 커밋!..\nasFF.\n고고씽.";
constexpr int kFontHeight = 20;
constexpr int kPlaceholderSize = 16;

TextSurface textSurface;
IDirect3DTexture9* textTexture = nullptr;
TextExtent textExtent = {};
WCHAR textBuffer[GlyphTextBufferSize];
UINT glyphCount = 0;
IDirect3DVertexBuffer9* vertexBuffer = nullptr;
IDirect3DIndexBuffer9* indexBuffer = nullptr;

}  // namespace

HRESULT SetUpDemo(HWND window) {
  textSurface.font = CreateTextFont(kFontHeight);
  d3dDevice->CreateTexture(kPlaceholderSize, kPlaceholderSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                           &textTexture, nullptr);
  CreateTextSurfaceDc(&textSurface, textTexture != nullptr);

  // Zeroed, so every quad but the first starts with no area. If no texture can be created, that
  // first 50 x 50 quad is what stays on screen.
  TexturedVertex vertices[4 * GlyphBatchQuads] = {};
  WriteQuad(vertices, TextOrigin.x, TextOrigin.y, TextOrigin.x + 50, TextOrigin.y + 50, 0.0f, 0.0f, 1.0f, 1.0f);
  TriangleIndices triangles[2 * GlyphBatchQuads];
  // Written once for the whole batch: the index pattern doesn't depend on the text, so later
  // frames leave it alone.
  WriteQuadIndices(triangles, GlyphBatchQuads);
  CreateQuadBuffers(d3dDevice, vertices, sizeof vertices, TexturedVertexFormat, triangles, 2 * GlyphBatchQuads,
                    &vertexBuffer, &indexBuffer);
  // Succeeds even if a resource could not be created; the program then runs on with less to show.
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
  glyphCount = CopyGlyphText(textBuffer, kText);
  MeasureGlyphBlock(textSurface.dc, textBuffer, &textExtent, BlockSpacing::Spaced);
}

void DrawFrame() {
  // Goes before the clamp and SetTexture, since it takes the addresses of both the count and the
  // texture and may change them.
  LayoutGlyphGrid({d3dDevice, &textTexture, &textSurface, vertexBuffer}, textBuffer, &glyphCount, textExtent);
  // Keeps the draw within the buffers, which hold GlyphBatchQuads quads.
  UINT quads = glyphCount < GlyphBatchQuads ? glyphCount : GlyphBatchQuads;
  d3dDevice->SetPixelShader(nullptr);
  d3dDevice->SetTexture(0, textTexture);
  d3dDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d3dDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  d3dDevice->SetStreamSource(0, vertexBuffer, 0, sizeof(TexturedVertex));
  d3dDevice->SetFVF(TexturedVertexFormat);
  d3dDevice->SetIndices(indexBuffer);
  // Four vertices and two triangles a quad: 16 quads make 64 and 32.
  d3dDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * quads, 0, 2 * quads);
}
