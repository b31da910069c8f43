// glyph_quads_two_lines: the first two characters of the string as two adjoining quads at
// TextOrigin, each cut edge to edge from its cell of the fixed 256 x 256 text texture.
#include "frame/frame.h"
#include "quads/quads.h"
#include "textsurface/textsurface.h"

namespace {

const WCHAR kText[] = u"퇴근전 커밋!..asFF.고고씽";
constexpr int kFontHeight = 20;

TextSurface textSurface;
IDirect3DTexture9* textTexture = nullptr;
TextExtent textExtent = {};
IDirect3DVertexBuffer9* vertexBuffer = nullptr;
IDirect3DIndexBuffer9* indexBuffer = nullptr;

}  // namespace

HRESULT SetUpDemo(HWND window) {
  textSurface.font = CreateTextFont(kFontHeight);
  d3dDevice->CreateTexture(FixedSurfaceSize, FixedSurfaceSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                           &textTexture, nullptr);
  // The last argument tells the surface whether there is a texture to fill; when CreateTexture
  // fails, set-up still goes on to make the buffers.
  CreateTextSurface(&textSurface, FixedSurfaceSize, FixedSurfaceSize, textTexture != nullptr);

  TexturedVertex vertices[4 * GlyphPairQuads] = {};
  // Only the first quad gets a size; the second stays zeroed, so its four corners coincide and it
  // covers no pixels. If the layout fails, the draw therefore shows just this 50 x 50 square.
  WriteQuad(vertices, TextOrigin.x, TextOrigin.y, TextOrigin.x + 50, TextOrigin.y + 50, 0.0f, 0.0f, 1.0f, 1.0f);
  TriangleIndices triangles[2 * GlyphPairQuads];
  WriteQuadIndices(triangles, GlyphPairQuads);
  CreateQuadBuffers(d3dDevice, vertices, sizeof vertices, TexturedVertexFormat, triangles, 2 * GlyphPairQuads,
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

// PositiveOnly must match the rule by which the pair is laid out, or the cells would not meet edge
// to edge.
void PrepareFrame() { MeasureGlyphRun(textSurface.dc, kText, &textExtent, RightBearing::PositiveOnly); }

void DrawFrame() {
  // The text has to be in the surface before LayoutGlyphPair cuts the two cells from it.
  TextOutW(textSurface.dc, 0, 0, kText, static_cast<int>(wcslen(kText)));
  LayoutGlyphPair({d3dDevice, &textTexture, &textSurface, vertexBuffer}, kText, textExtent);
  d3dDevice->SetPixelShader(nullptr);
  d3dDevice->SetTexture(0, textTexture);
  d3dDevice->SetStreamSource(0, vertexBuffer, 0, sizeof(TexturedVertex));
  d3dDevice->SetFVF(TexturedVertexFormat);
  d3dDevice->SetIndices(indexBuffer);
  // Two quads make 8 vertices and 4 triangles, however long the string is.
  d3dDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * GlyphPairQuads, 0, 2 * GlyphPairQuads);
}
