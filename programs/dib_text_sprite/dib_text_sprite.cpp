// dib_text_sprite: GDI text drawn into a 128 x 128 text surface, transferred whole through the
// colour key into a texture every frame and drawn with an ID3DXSprite at (50, 50) without alpha
// blending. The transfer runs before the text is drawn, so each frame shows the previous frame's
// text: the first frame shows the square black without text.
#include <d3dx9.h>

#include "frame/frame.h"
#include "textsurface/textsurface.h"

namespace {

const WCHAR kText[] = u"퇴근전 커밋!";
constexpr int kSurfaceSize = 128;
constexpr int kFontHeight = 20;

ID3DXSprite* sprite = nullptr;
IDirect3DTexture9* textTexture = nullptr;
TextSurface textSurface;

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

void PrepareFrame() { TransferTextSurface(textSurface, textTexture); }

void DrawFrame() {
  if (sprite) sprite->Begin(0);
  TextOutW(textSurface.dc, 2, 2, kText, static_cast<int>(wcslen(kText)));
  if (sprite) {
    D3DXVECTOR3 center(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 position(50.0f, 50.0f, 0.0f);
    sprite->Draw(textTexture, nullptr, &center, &position, 0xFFFFFFFF);
    sprite->End();
  }
}
