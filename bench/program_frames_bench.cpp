// A frame of each gated program (the quad and glyph programs), run headless as its own process without a trace,
// against a bare frame (Clear, BeginScene, EndScene, Present) of the same 624 x 441 client area in
// this process.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <windows.h>
#include <d3d9.h>

#include <string>
#include <vector>

#include "display/screen.h"
#include "programs/program_list.h"
#include "tools/gallery/trace_stats.h"
#include "tools/runner/runner.h"

namespace {

std::string Script(int pairs) {
  // Moves 50 ms apart: the gate lets about one frame through each.
  return "wait 100; repeat " + std::to_string(pairs) + "; move 100 100; wait 50; move 140 120; wait 50; end";
}

// Frames made by a run: counted in a traced run, since pacing in virtual time is the same without.
long Frames(const char* program, int pairs, const std::string& trace) {
  tw::runner::RunOutcome run = tw::runner::RunHeadless(TW_BIN_DIR, program, Script(pairs), trace, {.timeLimitSeconds = 120});
  if (!run.exited || run.exitCode != 0) return -1;
  return static_cast<long>(gallery::ReadTrace(gallery::ReadLines(trace)).frames.size());
}

// The least CPU time of three untraced runs.
double CpuSeconds(const char* program, int pairs) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    tw::runner::RunOutcome run = tw::runner::RunHeadless(TW_BIN_DIR, program, Script(pairs), "", {.timeLimitSeconds = 120});
    if (!run.exited || run.exitCode != 0) return -1;
    if (best < 0 || run.cpuSeconds < best) best = run.cpuSeconds;
  }
  return best;
}

// A frame's cost without the trace: the extra CPU time of a long run over a short one, divided by
// the extra frames it made (start-up and the first frames cancel out).
void ProgramFrame(benchmark::State& state, const char* program) {
  const std::string trace = "/tmp/textways-frames-" + std::string(program) + "-" + std::to_string(getpid());
  constexpr int kShort = 100, kLong = 1100;
  for (auto _ : state) {
    const long shortFrames = Frames(program, kShort, trace), longFrames = Frames(program, kLong, trace);
    const double shortCpu = CpuSeconds(program, kShort), longCpu = CpuSeconds(program, kLong);
    if (shortFrames < 0 || longFrames <= shortFrames || shortCpu < 0 || longCpu < 0) {
      state.SkipWithError("the program did not run");
      break;
    }
    state.SetIterationTime((longCpu - shortCpu) / static_cast<double>(longFrames - shortFrames));
    state.counters["frames"] = static_cast<double>(longFrames);
  }
  unlink(trace.c_str());
}

LRESULT CALLBACK BareProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

void BareFrame(benchmark::State& state) {
  tw::display::Screen::Instance().Reset(1280, 1024);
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

}  // namespace

// The programs whose frames the pacer's gate lets through (programs/programs.def).
int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Frame/Bare624x441", BareFrame)->Unit(benchmark::kMicrosecond);
  for (const ProgramListing& p : ProgramList()) {
    if (!p.gated) continue;
    benchmark::RegisterBenchmark(("Frame/" + p.name).c_str(), ProgramFrame, p.name.c_str())
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
