// fontobj_styles: six font objects of the private face "2002L" (registered from "2002.ttf" in the
// working directory for the life of the program) that differ in italic, weight and quality, one
// line each, then a drop shadow and an outline built from translucent offset copies of a line.
// Without the file the platform's font mapper substitutes a face and the program runs the same.
#include <d3dx9.h>

#include "frame/frame.h"

namespace {

const char kFontFile[] = "2002.ttf";
const char kFace[] = "2002L";

ID3DXFont* normalFont = nullptr;
ID3DXFont* italicFont = nullptr;
ID3DXFont* boldFont = nullptr;
ID3DXFont* heavyFont = nullptr;
ID3DXFont* draftFont = nullptr;
ID3DXFont* proofFont = nullptr;

void CreateStyleFont(UINT weight, BOOL italic, DWORD quality, ID3DXFont** font) {
  D3DXCreateFontA(d3dDevice, -20, 0, weight, 1, italic, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, quality,
                  DEFAULT_PITCH | FF_DONTCARE, kFace, font);
}

void ReleaseFont(ID3DXFont** font) {
  if (*font) {
    (*font)->Release();
    *font = nullptr;
  }
}

// A font object whose creation failed is skipped.
void DrawLine(ID3DXFont* font, int x, int y, D3DCOLOR color, const char* text) {
  if (!font) return;
  RECT rect;
  SetRect(&rect, x, y, 0, 0);
  font->DrawTextA(nullptr, text, -1, &rect, DT_NOCLIP, color);
}

}  // namespace

HRESULT SetUpDemo(HWND window) {
  AddFontResourceA(kFontFile);
  CreateStyleFont(FW_DONTCARE, FALSE, DEFAULT_QUALITY, &normalFont);
  CreateStyleFont(FW_DONTCARE, TRUE, DEFAULT_QUALITY, &italicFont);
  CreateStyleFont(FW_BOLD, FALSE, DEFAULT_QUALITY, &boldFont);
  CreateStyleFont(FW_HEAVY, FALSE, DEFAULT_QUALITY, &heavyFont);
  CreateStyleFont(FW_DONTCARE, FALSE, DRAFT_QUALITY, &draftFont);
  CreateStyleFont(FW_DONTCARE, FALSE, PROOF_QUALITY, &proofFont);
  return S_OK;
}

void ReleaseDemo() {
  RemoveFontResourceA(kFontFile);
  ReleaseFont(&normalFont);
  ReleaseFont(&italicFont);
  ReleaseFont(&boldFont);
  ReleaseFont(&heavyFont);
  ReleaseFont(&draftFont);
  ReleaseFont(&proofFont);
}

void PrepareFrame() {}

void DrawFrame() {
  const D3DCOLOR white = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
  const D3DCOLOR halfWhite = D3DXCOLOR(1.0f, 1.0f, 1.0f, 0.5f);
  const D3DCOLOR shadow = D3DXCOLOR(1.0f, 1.0f, 1.0f, 0.3f);
  const D3DCOLOR stroke = D3DXCOLOR(1.0f, 0.0f, 0.0f, 0.3f);
  int y = 10;
  DrawLine(normalFont, 10, y, white, "ID3DXFont - 연출 연습용 !@#$ 1234 [Normal]");
  y += 30;
  DrawLine(normalFont, 10, y, halfWhite, "ID3DXFont - 연출 연습용 !@#$ 1234 [Normal Alpha]");
  y += 30;
  DrawLine(italicFont, 10, y, white, "ID3DXFont - 연출 연습용 !@#$ 1234 [Italic]");
  y += 30;
  DrawLine(boldFont, 10, y, white, "ID3DXFont - 연출 연습용 !@#$ 1234 [Bold]");
  y += 30;
  DrawLine(heavyFont, 10, y, white, "ID3DXFont - 연출 연습용 !@#$ 1234 [Heavy]");
  y += 30;
  DrawLine(draftFont, 10, y, white, "ID3DXFont - 연출 연습용 !@#$ 1234 [Draft Quality]");
  y += 30;
  DrawLine(proofFont, 10, y, white, "ID3DXFont - 연출 연습용 !@#$ 1234 [Proof Quality]");

  y += 32;  // the shadow: a translucent copy 2 pixels right and down, under the opaque one
  DrawLine(normalFont, 12, y, shadow, "ID3DXFont - 연출 연습용 !@#$ 1234 [Shadow]");
  DrawLine(normalFont, 10, y - 2, white, "ID3DXFont - 연출 연습용 !@#$ 1... [Shadow]");

  y += 30;  // the outline: four translucent red copies one pixel around the opaque white one
  const char kStroke[] = "ID3DXFont - 연출 연습용 !@#$ 1234 [Stroke]";
  DrawLine(normalFont, 10, y - 1, stroke, kStroke);
  DrawLine(normalFont, 11, y, stroke, kStroke);
  DrawLine(normalFont, 10, y + 1, stroke, kStroke);
  DrawLine(normalFont, 9, y, stroke, kStroke);
  DrawLine(normalFont, 10, y, white, kStroke);
}
