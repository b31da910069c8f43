// fontobj_sizes: the two ways of giving a font object its height: 16 points turned into a negative
// pixel height through the screen's logical pixels per inch (the character height), and a cell
// height of 28. All three lines go through one sprite batch (alpha blending, sorted by texture).
#include <d3dx9.h>

#include "frame/frame.h"

namespace {

ID3DXFont* pointFont = nullptr;
ID3DXFont* cellFont = nullptr;
ID3DXSprite* textSprite = nullptr;

const char kPointText[] = "ID3DXFont - 연출 연습용 !@#$ 1234 [Normal] ; 폰트 16 (-값, 변환 설정)";
const char kAlphaText[] = "ID3DXFont - 연출 연습용 !@#$ 1234 [Normal Alpha]";
const char kCellText[] =
    "ID3DXFont [Italic] ; Height (양수 28 설정) 0123456789_A123456789_B123456789_C123456789_D123456789_"
    "このサンプルは、テキストの書き方を示しています。";

constexpr int kPoints = 16;
constexpr int kCellHeight = 28;

}  // namespace

HRESULT SetUpDemo(HWND window) {
  HDC screen = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const int pointHeight = -MulDiv(kPoints, pixelsPerInch, 72);

  HRESULT hr = D3DXCreateFontA(d3dDevice, pointHeight, 0, FW_DONTCARE, 1, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &pointFont);
  if (FAILED(hr)) return hr;
  hr = D3DXCreateFontA(d3dDevice, kCellHeight, 0, FW_DONTCARE, 1, TRUE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &cellFont);
  if (FAILED(hr)) return hr;
  hr = D3DXCreateSprite(d3dDevice, &textSprite);
  if (FAILED(hr)) return hr;
  return S_OK;
}

void ReleaseDemo() {
  if (pointFont) {
    pointFont->Release();
    pointFont = nullptr;
  }
  if (cellFont) {
    cellFont->Release();
    cellFont = nullptr;
  }
  if (textSprite) {
    textSprite->Release();
    textSprite = nullptr;
  }
}

void PrepareFrame() {}

void DrawFrame() {
  if (!textSprite) return;
  textSprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
  RECT rect;
  int y = 100;
  if (pointFont) {
    SetRect(&rect, 10, y, 0, 0);
    pointFont->DrawTextA(textSprite, kPointText, -1, &rect, DT_NOCLIP, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
  }
  y += 50;
  if (pointFont) {
    SetRect(&rect, 10, y, 0, 0);
    pointFont->DrawTextA(textSprite, kAlphaText, -1, &rect, DT_NOCLIP, D3DXCOLOR(1.0f, 1.0f, 1.0f, 0.5f));
  }
  y += 50;
  if (cellFont) {
    SetRect(&rect, 10, y, 400, 400);
    cellFont->DrawTextA(textSprite, kCellText, -1, &rect, DT_WORDBREAK, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
  }
  textSprite->End();
}
