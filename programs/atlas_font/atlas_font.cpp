// atlas_font: a string drawn from a glyph atlas (AtlasFont, "Arial" at 16 points) in magenta on blue,
// its first cell at (20, 20) of the 640 x 480 back buffer.
#include "atlasfont/atlas_font.h"
#include "frame/frame.h"

namespace {

AtlasFont* atlasFont = nullptr;
char frameText[20];

constexpr float kTextX = 20.0f, kTextY = 20.0f;
constexpr DWORD kTextColour = 0xFFFF00FF;  // opaque magenta

// Runs right after the device exists; its steps' results are not looked at.
HRESULT CreateAtlasFont() {
  atlasFont = new AtlasFont("Arial", 16, 0);
  atlasFont->BuildAtlas(d3dDevice);
  atlasFont->CreateDrawObjects();
  return S_OK;
}

}  // namespace

HRESULT SetUpDemo(HWND window) {
  CreateAtlasFont();
  return S_OK;
}

void ReleaseDemo() {
  if (atlasFont) {
    atlasFont->ReleaseDrawObjects();
    atlasFont->ReleaseAtlas();
    delete atlasFont;
    atlasFont = nullptr;
  }
}

void PrepareFrame() { sprintf_s(frameText, "sfsf....asdf "); }

void DrawFrame() {
  if (atlasFont) atlasFont->DrawString(kTextX, kTextY, kTextColour, frameText, 0);
}
