// Arbitrary bytes as code-page-949 text for ID3DXFont::DrawTextA: any format, with and without
// a sprite; invalid sequences draw as the replacement character, nothing crashes.
#include <cstdint>
#include <vector>

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include "fuzz/fuzz_window.h"

namespace {

struct Scene {
  IDirect3DDevice9* device = nullptr;
  ID3DXFont* font = nullptr;
  ID3DXSprite* sprite = nullptr;
};

Scene& Get() {
  // One device, font and sprite serve every input; whichever could not be made stays null.
  static Scene scene = [] {
    Scene s;
    HWND window = tw::fuzz::Window();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    if (d3d) d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &s.device);
    if (s.device) {
      D3DXCreateFontA(s.device, -16, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "System", &s.font);
      D3DXCreateSprite(s.device, &s.sprite);
    }
    return s;
  }();
  return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scene& s = Get();
  // Two bytes steer the draw, so an input of exactly two bytes draws an empty text. A missing
  // sprite does not stop the run: the text is then drawn without one.
  if (!s.font || size < 2) return 0;
  static const DWORD formats[] = {DT_NOCLIP, DT_WORDBREAK, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                                  DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, DT_CALCRECT | DT_WORDBREAK,
                                  DT_LEFT | DT_TOP, DT_WORDBREAK | DT_CENTER, DT_CALCRECT};
  // The divisor must match the number of entries in formats.
  const DWORD format = formats[data[0] % 8];
  // The second byte is used three times: 71 has bits 0 and 1 set, so it asks for the sprite and a
  // count of -1, and puts the right edge at 10 + 71 = 81.
  const bool withSprite = data[1] & 1;
  std::vector<char> text(data + 2, data + size);
  // With -1 the text is read up to its terminator; an explicit count also passes zero bytes inside
  // it. It is taken before the terminator is added, which therefore is not counted.
  const int count = (data[1] & 2) ? -1 : static_cast<int>(text.size());
  text.push_back(0);
  RECT rect = {10, 10, 10 + (data[1] % 200), 200};
  s.device->BeginScene();
  if (withSprite && s.sprite) s.sprite->Begin(D3DXSPRITE_ALPHABLEND);
  s.font->DrawTextA(withSprite ? s.sprite : nullptr, text.data(), count, &rect, format, 0xFFFFFFFF);
  if (withSprite && s.sprite) s.sprite->End();
  s.device->EndScene();
  return 0;
}
