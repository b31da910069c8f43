// What the platform's counters cost a frame: the same frames with the frame log (TEXTWAYS_COUNTERS)
// on and off, in one run. The counters themselves are always counted (an addition per event);
// the log adds a snapshot and a comparison per dispatch and a line per frame.
// Time: the CPU column, and every figure derived from it, is this process's CPU time, all threads
// (MeasureProcessCPUTime); the Time column is wall time.
//   Frame/Quad:     Clear, a 200 x 200 Gouraud quad, Present (quad_indexed_basic's frame)
//   Frame/FontText: Clear, three lines of font-object text through its sprite, Present
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <string>

#include "display/screen.h"
#include "runtime/counters.h"

namespace {

struct Vertex {
  float x, y, z, rhw;
  DWORD color;
};

IDirect3DDevice9* g_device = nullptr;
ID3DXFont* g_font = nullptr;
bool g_text = false;

void DrawFrame() {
  g_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040, 1.0f, 0);
  g_device->BeginScene();
  if (g_text) {
    for (int line = 0; line < 3; ++line) {
      RECT r = {10, 100 + 50 * line, 0, 0};
      g_font->DrawTextW(nullptr, u"ID3DXFont - 1234 [Normal] The quick brown fox", -1, &r, DT_NOCLIP, 0xFFFFFFFF);
    }
  } else {
    const Vertex quad[4] = {{50, 50, 0.5f, 1, 0xFFFF0000}, {250, 50, 0.5f, 1, 0xFF00FFFF},
                            {50, 250, 0.5f, 1, 0xFF00FFFF}, {250, 250, 0.5f, 1, 0xFF00FF00}};
    g_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    g_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
  }
  g_device->EndScene();
  g_device->Present(nullptr, nullptr, nullptr, nullptr);
}

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) {
    DrawFrame();
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

HWND Window() {
  static HWND window = [] {
    tw::display::Screen::Instance().Reset(1280, 1024);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"counters bench";
    RegisterClassExW(&wc);
    HWND w = CreateWindowExW(0, u"counters bench", u"bench", WS_OVERLAPPEDWINDOW, 100, 100, 640, 480, nullptr,
                             nullptr, wc.hInstance, nullptr);
    ShowWindow(w, SW_SHOWDEFAULT);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    if (d3d) d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, w, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device);
    if (g_device)
      D3DXCreateFontW(g_device, -20, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, u"Arial", &g_font);
    return w;
  }();
  return window;
}

// A frame as the programs make one: a message whose window procedure draws and presents.
void Frame(benchmark::State& state, bool text, bool log) {
  HWND window = Window();
  if (!g_device || !g_font) {
    state.SkipWithError("no device");
    return;
  }
  g_text = text;
  const std::string path = "/tmp/textways-counters-bench-" + std::to_string(getpid());
  if (!tw::counters::Open(log ? path : "")) {
    state.SkipWithError("cannot open the log");
    return;
  }
  const uint64_t shadedBefore = tw::counters::Current().pixelsShaded;
  for (auto _ : state) SendMessageW(window, WM_USER, 0, 0);
  tw::counters::Close();
  unlink(path.c_str());
  state.counters["pixelsShaded"] = benchmark::Counter(double(tw::counters::Current().pixelsShaded - shadedBefore),
                                                      benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(Frame, quad_log_off, false, false)->Name("Frame/Quad/LogOff")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Frame, quad_log_on, false, true)->Name("Frame/Quad/LogOn")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Frame, text_log_off, true, false)->Name("Frame/FontText/LogOff")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Frame, text_log_on, true, true)->Name("Frame/FontText/LogOn")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The counting a draw does (seven additions), for scale against a frame.
void BumpsOfOneDraw(benchmark::State& state) {
  tw::counters::Counters& c = tw::counters::Current();
  for (auto _ : state) {
    ++c.draws;
    c.primitives += 2;
    c.vertices += 4;
    c.pixelsShaded += 40000;
    c.pixelsWritten += 40000;
    c.texelsFetched += 0;
    ++c.stateChanges;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BumpsOfOneDraw)->Name("Counters/BumpsOfOneDraw")->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
