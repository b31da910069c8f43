// fontobj_basic: two lines in the font object of face "System" (opaque and half-transparent white)
// and one long italic "Arial" line word-wrapped inside (10, 200, 400, 300), each drawn with
// ID3DXFont::DrawTextA through the font object's own sprite. Texts are code-page-949 strings.
#include <d3dx9.h>

#include "frame/frame.h"

namespace {

ID3DXFont* systemFont = nullptr;
ID3DXFont* italicFont = nullptr;

const char kNormalText[] = "ID3DXFont - 연출 연습용 !@#$ 1234 [Normal]";
const char kAlphaText[] = "ID3DXFont - 연출 연습용 !@#$ 1234 [Normal Alpha]";
const char kItalicText[] =
    "ID3DXFont [Italic] ; 0123456789_A123456789_B123456789_C123456789_D123456789_"
    "このサンプルは、テキストの書き方を示しています。";

}  // namespace

HRESULT SetUpDemo(HWND window) {
  HRESULT hr = D3DXCreateFontA(d3dDevice, -20, 0, FW_DONTCARE, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "System", &systemFont);
  if (FAILED(hr)) return hr;
  hr = D3DXCreateFontA(d3dDevice, -20, 0, FW_DONTCARE, 1, TRUE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &italicFont);
  if (FAILED(hr)) return hr;
  return S_OK;
}

void ReleaseDemo() {
  if (systemFont) {
    systemFont->Release();
    systemFont = nullptr;
  }
  if (italicFont) {
    italicFont->Release();
    italicFont = nullptr;
  }
}

void PrepareFrame() {}

void DrawFrame() {
  RECT rect;
  int y = 100;
  if (systemFont) {
    SetRect(&rect, 10, y, 0, 0);
    systemFont->DrawTextA(nullptr, kNormalText, -1, &rect, DT_NOCLIP, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
  }
  y += 50;
  if (systemFont) {
    SetRect(&rect, 10, y, 0, 0);
    systemFont->DrawTextA(nullptr, kAlphaText, -1, &rect, DT_NOCLIP, D3DXCOLOR(1.0f, 1.0f, 1.0f, 0.5f));
  }
  y += 50;
  if (italicFont) {
    SetRect(&rect, 10, y, 400, 300);
    italicFont->DrawTextA(nullptr, kItalicText, -1, &rect, DT_WORDBREAK, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
  }
}
