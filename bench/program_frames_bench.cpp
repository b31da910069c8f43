// A settled frame of each quad and glyph program, run headless as its own process, against a bare
// frame (Clear, BeginScene, EndScene, Present) of the same 624 x 441 client area in this process.
// A program's frame cost is the median CPU time of the dispatches that presented, as its trace's
// WndProc lines give it (trace writing included).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <windows.h>
#include <d3d9.h>

#include <string>
#include <vector>

#include "host/screen.h"
#include "tools/gallery/runner.h"
#include "tools/gallery/trace_stats.h"

namespace {

void ProgramFrame(benchmark::State& state, const char* program) {
  const std::string trace = "/tmp/textways-frames-" + std::string(program) + "-" + std::to_string(getpid());
  // 200 moves 50 ms apart: the gate lets about one frame through each.
  const std::string script = "wait 100; repeat 100; move 100 100; wait 50; move 140 120; wait 50; end";
  for (auto _ : state) {
    gallery::RunOutcome run = gallery::RunHeadless(TW_BIN_DIR, program, script, trace, 120);
    if (!run.exited || run.exitCode != 0) {
      state.SkipWithError("the program did not run");
      break;
    }
    gallery::TraceStats stats = gallery::ReadTrace(gallery::ReadLines(trace));
    long median = gallery::MedianCost(stats.frames, 3);
    if (median < 0) {
      state.SkipWithError("no frame in the trace");
      break;
    }
    state.SetIterationTime(static_cast<double>(median) * 1e-6);
    state.counters["frames"] = static_cast<double>(stats.frames.size());
  }
  unlink(trace.c_str());
}

LRESULT CALLBACK BareProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

void BareFrame(benchmark::State& state) {
  tw::host::Screen::Instance().Reset(1280, 1024);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = BareProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"bare frame";
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, u"bare frame", u"bare", WS_OVERLAPPEDWINDOW, 100, 100, 640, 480, nullptr,
                                nullptr, wc.hInstance, nullptr);
  ShowWindow(window, SW_SHOWDEFAULT);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  IDirect3DDevice9* device = nullptr;
  if (!d3d || d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                &device) < 0) {
    state.SkipWithError("no device");
    return;
  }
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0);
    device->BeginScene();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  device->Release();
  d3d->Release();
  DestroyWindow(window);
}

BENCHMARK(BareFrame)->Name("Frame/Bare624x441")->Unit(benchmark::kMicrosecond);
#define TW_PROGRAM_FRAME(name)                                                                      \
  BENCHMARK_CAPTURE(ProgramFrame, name, #name)->Name("Frame/" #name)->UseManualTime()->Iterations(1) \
      ->Unit(benchmark::kMicrosecond)
TW_PROGRAM_FRAME(quad_indexed_basic);
TW_PROGRAM_FRAME(quad_text_textout);
TW_PROGRAM_FRAME(quad_text_fitted);
TW_PROGRAM_FRAME(glyph_quads_row);
TW_PROGRAM_FRAME(glyph_quads_two_lines);
TW_PROGRAM_FRAME(glyph_quads_grid);

}  // namespace

BENCHMARK_MAIN();
