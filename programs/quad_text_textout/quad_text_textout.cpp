// quad_text_textout: the whole 256 x 256 text texture on one indexed 256 x 256 quad at (50, 50). The
// text is drawn into the surface every frame and only its measured extent is transferred, so the
// text's cells show black with green text and the rest of the texture keeps its magenta key.
#include "frame/frame.h"
#include "quads/quads.h"
#include "textsurface/textsurface.h"

namespace {

const WCHAR kText[] = u"퇴근전 커밋!..asFF.고고씽";
constexpr int kTextLength = 17;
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
  CreateTextSurface(&textSurface, FixedSurfaceSize, FixedSurfaceSize, textTexture != nullptr);
  if (textTexture) FillTextureWithKey(textTexture, FixedSurfaceSize, FixedSurfaceSize);

  const float edge = static_cast<float>(50 + FixedSurfaceSize);
  TexturedVertex vertices[4];
  WriteQuad(vertices, 50.0f, 50.0f, edge, edge, 0.0f, 0.0f, 1.0f, 1.0f);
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

void PrepareFrame() { MeasureText(textSurface.dc, kText, kTextLength, &textExtent); }

void DrawFrame() {
  TextOutW(textSurface.dc, 0, 0, kText, kTextLength);
  TransferTextSurface(textSurface, textTexture, textExtent.cx, textExtent.cy, FixedSurfaceSize);
  d3dDevice->SetPixelShader(nullptr);
  d3dDevice->SetTexture(0, textTexture);
  d3dDevice->SetStreamSource(0, vertexBuffer, 0, sizeof(TexturedVertex));
  d3dDevice->SetFVF(TexturedVertexFormat);
  d3dDevice->SetIndices(indexBuffer);
  d3dDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
}
