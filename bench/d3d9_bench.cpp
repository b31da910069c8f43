// The bare frame of the Direct3D programs against copying its bytes, in one run:
//   Frame/ClearPresent   Clear (target) and Present of a 624 x 441 back buffer into the client area
//   Memcpy/BackBuffer    memcpy of the same 624 x 441 x 4 bytes
// The ratio of the two is the frame's overhead over the least a frame must move.
#include <benchmark/benchmark.h>

#include <d3d9.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "host/screen.h"

namespace {

constexpr int kWidth = 624, kHeight = 441;

struct Scene {
  HWND window = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;

  Scene() {
    tw::host::Screen::Instance().Reset(1280, 1024);  // as the process entry does
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = u"d3d9 bench";
    RegisterClassExW(&windowClass);
    window = CreateWindowExW(0, windowClass.lpszClassName, u"d3d9 bench", WS_OVERLAPPEDWINDOW, 100, 100,
                             kWidth + 16, kHeight + 39, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    if (d3d)
      d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                        &device);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_ClearPresent(benchmark::State& state) {
  IDirect3DDevice9* device = TheScene().device;
  if (!device) {
    state.SkipWithError("no device");
    return;
  }
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0);
    device->BeginScene();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_ClearPresent)->Name("Frame/ClearPresent")->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> from(size_t(kWidth) * kHeight, 0x000000FF), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_Memcpy)->Name("Memcpy/BackBuffer")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
