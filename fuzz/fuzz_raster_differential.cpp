// Random scenes through the device (d3d9/tests/differential_scene.h), each drawn with every
// shortcut below the rasterizer's plans on and with the general plan forced, at every
// instruction-set level this processor has: a scene whose back buffer, depth buffer or pixel
// counters differ between two ways is a finding. The first byte picks the depth buffer (none,
// D16, D24S8); the rest is the scene.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <windows.h>
#include <d3d9.h>

#include "d3d9/tests/differential_scene.h"
#include "fuzz/fuzz_window.h"

namespace {

namespace differential = tw::test::differential;

IDirect3DDevice9* Device(int depth) {
  static IDirect3DDevice9* devices[3] = {};
  static HWND window = tw::fuzz::Window();
  static IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!devices[depth] && d3d) {
    const D3DFORMAT formats[] = {D3DFMT_UNKNOWN, D3DFMT_D16, D3DFMT_D24S8};
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferWidth = differential::kWidth;
    pp.BackBufferHeight = differential::kHeight;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.EnableAutoDepthStencil = formats[depth] != D3DFMT_UNKNOWN;
    pp.AutoDepthStencilFormat = formats[depth];
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                      &devices[depth]);
  }
  return devices[depth];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  IDirect3DDevice9* device = Device(data[0] % 3);
  if (!device) return 0;
  differential::Picture first, other;
  const int way = differential::FirstDifference(device, data + 1, size - 1, 1 << 20, &first, &other);
  if (way < 0) return 0;
  size_t pixel = 0;
  while (pixel < first.color.size() && first.color[pixel] == other.color[pixel]) ++pixel;
  std::fprintf(stderr, "%s differs from %s: first colour difference at pixel %zu; depth %s; written %llu against %llu\n",
               differential::Ways()[size_t(way)].Name().c_str(), differential::Ways()[0].Name().c_str(), pixel,
               first.depth == other.depth ? "equal" : "differs", (unsigned long long)other.written,
               (unsigned long long)first.written);
  std::abort();
}
