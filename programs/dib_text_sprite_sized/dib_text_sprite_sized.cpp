// dib_text_sprite_sized: like dib_text_sprite on a 256 x 256 surface, but only the text's measured
// extent is transferred each frame: that area shows black with the green text, the rest of the
// square keeps the texture's initial key and shows magenta.
#include <d3dx9.h>

#include "frame/frame.h"
#include "textsurface/textsurface.h"

namespace {

const WCHAR kText[] = u"퇴근전 커밋!";
constexpr int kSurfaceSize = 256;
constexpr int kFontHeight = 20;

ID3DXSprite* sprite = nullptr;
IDirect3DTexture9* textTexture = nullptr;
TextSurface textSurface;
TextExtent textExtent = {};

}  // namespace

HRESULT SetUpDemo(HWND window) {
  textSurface.font = CreateTextFont(kFontHeight);
  D3DXCreateSprite(d3dDevice, &sprite);
  d3dDevice->CreateTexture(kSurfaceSize, kSurfaceSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textTexture,
                           nullptr);
  CreateTextSurface(&textSurface, kSurfaceSize, kSurfaceSize, textTexture != nullptr);
  if (textTexture) FillTextureWithKey(textTexture, kSurfaceSize, kSurfaceSize);
  return S_OK;
}

void ReleaseDemo() {
  if (sprite) {
    sprite->Release();
    sprite = nullptr;
  }
  if (textTexture) {
    textTexture->Release();
    textTexture = nullptr;
  }
  ReleaseTextSurface(&textSurface);
}

void PrepareFrame() {
  MeasureText(textSurface.dc, kText, static_cast<int>(wcslen(kText)), &textExtent);
  TransferTextSurface(textSurface, textTexture, textExtent.cx, textExtent.cy, kSurfaceSize);
}

void DrawFrame() {
  if (sprite) sprite->Begin(0);
  TextOutW(textSurface.dc, 0, 0, kText, static_cast<int>(wcslen(kText)));
  if (sprite) {
    D3DXVECTOR3 center(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 position(50.0f, 50.0f, 0.0f);
    sprite->Draw(textTexture, nullptr, &center, &position, 0xFFFFFFFF);
    sprite->End();
  }
}
