// Arbitrary bytes for AtlasFont::DrawString: control characters, bytes 0x80 to 0xFF, any length.
#include <cstdint>
#include <string>

#include <windows.h>
#include <d3d9.h>

#include "atlasfont/atlas_font.h"
#include "fuzz/fuzz_window.h"

namespace {

AtlasFont* Font() {
  // Built on the first input and kept for the life of the process, so later inputs pay only for
  // the drawing.
  static AtlasFont* font = [] {
    HWND window = tw::fuzz::Window();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    IDirect3DDevice9* device = nullptr;
    if (d3d) d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
    auto* f = new AtlasFont("Arial", 12, 0);
    if (device && f->BuildAtlas(device) >= 0) f->CreateDrawObjects();
    return f;
  }();
  return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AtlasFont* font = Font();
  // Font() returns an object even when no device could be made, so the device is tested here;
  // data[0] below needs at least one byte.
  if (!font->device || size < 1) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  font->device->BeginScene();
  // The first byte sets both x, from -8 to 55, and the filter flag: 74 gives 74 % 64 - 8 = 2. A
  // zero byte in the text ends it early.
  font->DrawString(static_cast<float>(data[0] % 64) - 8, 10, 0xFFFF00FF, text.c_str(), data[0] & AtlasDrawFlags::Filtered);
  font->device->EndScene();
  return 0;
}
