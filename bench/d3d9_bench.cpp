// The bare frame of the Direct3D programs against copying its bytes, in one run:
//   Frame/ClearPresent   Clear (target) and Present of a 624 x 441 back buffer into the client area,
//                        x_memcpy_cpu its CPU time over a memcpy of its bytes
//   Frame/ClearPresent640x480, 3840x2160   the same frame at those sizes: their cost per pixel
//                        against the small frame's says whether a frame's cost grows with its
//                        pixels alone
//   Memcpy/BackBuffer    memcpy of the same 624 x 441 x 4 bytes
//   Quad/Opaque256       one 256 x 256 point-sampled textured quad through DrawIndexedPrimitive
//   Quad/Blended256      the same with source-alpha blending
//   Memcpy/Quad256       memcpy of 256 x 256 x 4 bytes
// The ratios to the copies are the device's overhead over the least its work must move.
// Time: the CPU column is this process's CPU time, all threads (MeasureProcessCPUTime); the frames
// report ns_per_pixel_cpu from it and ns_per_pixel_wall from wall time (a Present of 2M pixels or
// more runs on several threads), and their Time column is wall time. The quads and copies are
// single-threaded: CPU time.
#include <benchmark/benchmark.h>

#include <d3d9.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "bench/bench_clock.h"
#include "display/screen.h"

namespace {

constexpr int kWidth = 624, kHeight = 441;

struct Vertex {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};

struct Scene {
  HWND window = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DTexture9* texture = nullptr;
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;

  explicit Scene(int width = kWidth, int height = kHeight) {
    static bool screen = (tw::display::Screen::Instance().Reset(3900, 2250), true);  // room for both windows
    (void)screen;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = u"d3d9 bench";
    RegisterClassExW(&windowClass);
    window = CreateWindowExW(0, windowClass.lpszClassName, u"d3d9 bench", WS_OVERLAPPEDWINDOW, 10, 10,
                             width + 16, height + 39, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    if (d3d)
      d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                        &device);
    if (device) MakeQuad();
  }

  // The quad (50, 50)-(306, 306) over a 256 x 256 texture of half-transparent texels.
  void MakeQuad() {
    device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    auto* texels = static_cast<uint32_t*>(locked.pBits);
    for (int i = 0; i < 256 * 256; ++i) texels[i] = 0x80000000u | uint32_t(i * 2654435761u) >> 8;
    texture->UnlockRect(0);
    const Vertex quad[4] = {{50, 50, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                            {306, 306, 0.5f, 1, 0xFFFFFFFF, 1, 1},
                            {50, 306, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                            {306, 50, 0.5f, 1, 0xFFFFFFFF, 1, 0}};
    const uint32_t triangles[6] = {0, 1, 2, 0, 3, 1};
    void* data = nullptr;
    device->CreateVertexBuffer(sizeof quad, 0, 0x144, D3DPOOL_DEFAULT, &vertices, nullptr);
    vertices->Lock(0, 0, &data, 0);
    std::memcpy(data, quad, sizeof quad);
    vertices->Unlock();
    device->CreateIndexBuffer(sizeof triangles, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &indices, nullptr);
    indices->Lock(0, 0, &data, 0);
    std::memcpy(data, triangles, sizeof triangles);
    indices->Unlock();
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void ClearPresent(benchmark::State& state, Scene& scene, int width, int height) {
  IDirect3DDevice9* device = scene.device;
  if (!device) {
    state.SkipWithError("no device");
    return;
  }
  const double cpu = bench::ProcessCpuSeconds(), wall = bench::WallSeconds();
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0);
    device->BeginScene();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  if (state.iterations() == 0) return;
  const double frames = double(state.iterations()), pixels = double(width) * height;
  const double frameCpu = (bench::ProcessCpuSeconds() - cpu) / frames, frameWall = (bench::WallSeconds() - wall) / frames;
  state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
  state.counters["ns_per_pixel_cpu"] = frameCpu * 1e9 / pixels;
  state.counters["ns_per_pixel_wall"] = frameWall * 1e9 / pixels;
  state.counters["x_memcpy_cpu"] = frameCpu / bench::Memcpy(size_t(width) * height * 4).cpu;
}
void BM_ClearPresent(benchmark::State& state) { ClearPresent(state, TheScene(), kWidth, kHeight); }
BENCHMARK(BM_ClearPresent)->Name("Frame/ClearPresent")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
void BM_ClearPresent640(benchmark::State& state) {
  static Scene scene(640, 480);
  ClearPresent(state, scene, 640, 480);
}
BENCHMARK(BM_ClearPresent640)->Name("Frame/ClearPresent640x480")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
void BM_ClearPresentLarge(benchmark::State& state) {
  static Scene scene(3840, 2160);
  ClearPresent(state, scene, 3840, 2160);
}
// Present writes a frame this large on several threads (present_blit.cpp).
BENCHMARK(BM_ClearPresentLarge)->Name("Frame/ClearPresent3840x2160")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> from(size_t(kWidth) * kHeight, 0x000000FF), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_Memcpy)->Name("Memcpy/BackBuffer")->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void Quad(benchmark::State& state, bool blend) {
  Scene& scene = TheScene();
  IDirect3DDevice9* device = scene.device;
  if (!device || !scene.texture) {
    state.SkipWithError("no device");
    return;
  }
  device->SetTexture(0, scene.texture);
  device->SetStreamSource(0, scene.vertices, 0, sizeof(Vertex));
  device->SetFVF(0x144);
  device->SetIndices(scene.indices);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->BeginScene();
  for (auto _ : state) device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
  device->EndScene();
  state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
}
BENCHMARK_CAPTURE(Quad, Opaque, false)->Name("Quad/Opaque256")->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Quad, Blended, true)->Name("Quad/Blended256")->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_MemcpyQuad(benchmark::State& state) {
  // The destination is offset by a cache line: two page-aligned blocks of this size make some
  // memcpy implementations stall on 4K aliasing, which would flatter the quad.
  std::vector<uint32_t> from(256 * 256, 0xFF0000FF), to(from.size() + 16);
  for (auto _ : state) {
    std::memcpy(to.data() + 16, from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
}
BENCHMARK(BM_MemcpyQuad)->Name("Memcpy/Quad256")->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
