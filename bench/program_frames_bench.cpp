// A frame of each of the sixteen programs, run headless as its own process without a trace, against
// a bare frame (Clear, BeginScene, EndScene, Present) of the same client area in this process:
// x_bare is the program's frame over the bare frame of its window's client area. A program's frame
// is whatever its script makes it draw: the gated programs a frame a mouse move, the ticking ones
// a tick and a paint, the others a paint each `invalidate` (gdi_text_font, whose paint draws
// nothing, its text box each Space).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "display/screen.h"
#include "programs/program_list.h"
#include "tools/gallery/trace_stats.h"
#include "tools/runner/runner.h"

namespace {

std::string Script(const ProgramListing& p, int pairs) {
  const std::string n = std::to_string(pairs);
  // Moves 50 ms apart: the gate lets about one frame through each.
  if (p.gated) return "wait 100; repeat " + n + "; move 100 100; wait 50; move 140 120; wait 50; end";
  // The key that shows more, for a program whose paint draws nothing.
  if (!p.paced && !p.gallery.showKey.empty())
    return "wait 100; repeat " + n + "; key " + p.gallery.showKey + "; wait 50; end";
  if (!p.paced) return "wait 100; repeat " + n + "; invalidate; wait 50; end";
  // The pacer's tick lets a message through 100 ms after the last (three a mouse move 50 ms apart
  // are its limit), and the paint draws too.
  return "wait 100; repeat " + n + "; move 100 100; wait 100; invalidate; wait 100; end";
}

// A window's client area under WS_OVERLAPPEDWINDOW (docs/design.md, Fixed metrics: 8 px left, right and bottom, 31 px top).
std::pair<int, int> ClientSize(const ProgramListing& p) { return {p.width - 16, p.height - 39}; }

// Bare frames measured so far, in microseconds, by client size (they run first).
std::map<std::pair<int, int>, double>& BareMicroseconds() {
  static std::map<std::pair<int, int>, double> bare;
  return bare;
}

// Frames made by a run: counted in a traced run, since pacing in virtual time is the same without.
long Frames(const ProgramListing& p, int pairs, const std::string& trace) {
  tw::runner::RunOutcome run = tw::runner::RunHeadless(TW_BIN_DIR, p.name, Script(p, pairs), trace, {.timeLimitSeconds = 120});
  if (!run.exited || run.exitCode != 0) return -1;
  return static_cast<long>(gallery::ReadTrace(gallery::ReadLines(trace)).frames.size());
}

// The least CPU time of seven untraced runs.
double CpuSeconds(const ProgramListing& p, int pairs) {
  double best = -1;
  for (int i = 0; i < 7; ++i) {
    tw::runner::RunOutcome run = tw::runner::RunHeadless(TW_BIN_DIR, p.name, Script(p, pairs), "", {.timeLimitSeconds = 120});
    if (!run.exited || run.exitCode != 0) return -1;
    if (best < 0 || run.cpuSeconds < best) best = run.cpuSeconds;
  }
  return best;
}

// A frame's cost without the trace: the extra CPU time of a long run over a short one, divided by
// the extra frames it made (start-up and the first frames cancel out).
void ProgramFrame(benchmark::State& state, const ProgramListing& p) {
  const std::string trace = "/tmp/textways-frames-" + p.name + "-" + std::to_string(getpid());
  constexpr int kShort = 200, kLong = 4200;
  for (auto _ : state) {
    const long shortFrames = Frames(p, kShort, trace), longFrames = Frames(p, kLong, trace);
    const double shortCpu = CpuSeconds(p, kShort), longCpu = CpuSeconds(p, kLong);
    if (shortFrames < 0 || longFrames <= shortFrames || shortCpu < 0 || longCpu < 0) {
      state.SkipWithError("the program did not run");
      break;
    }
    const double seconds = (longCpu - shortCpu) / static_cast<double>(longFrames - shortFrames);
    state.SetIterationTime(seconds);
    state.counters["frames"] = static_cast<double>(longFrames);
    auto bare = BareMicroseconds().find(ClientSize(p));
    if (bare != BareMicroseconds().end()) state.counters["x_bare"] = seconds * 1e6 / bare->second;
  }
  unlink(trace.c_str());
}

LRESULT CALLBACK BareProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

void BareFrame(benchmark::State& state, std::pair<int, int> client) {
  tw::display::Screen::Instance().Reset(1280, 1024);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = BareProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"bare frame";
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, u"bare frame", u"bare", WS_OVERLAPPEDWINDOW, 100, 100, client.first + 16,
                                client.second + 39, nullptr, nullptr, wc.hInstance, nullptr);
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
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0);
    device->BeginScene();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  if (state.iterations() > 0) BareMicroseconds()[client] = us / static_cast<double>(state.iterations());
  device->Release();
  d3d->Release();
  DestroyWindow(window);
}

}  // namespace

// The bare frame of each client size first, then the sixteen programs (programs/programs.def).
int main(int argc, char** argv) {
  std::vector<std::pair<int, int>> sizes;
  for (const ProgramListing& p : ProgramList())
    if (std::find(sizes.begin(), sizes.end(), ClientSize(p)) == sizes.end()) sizes.push_back(ClientSize(p));
  for (const std::pair<int, int>& size : sizes)
    benchmark::RegisterBenchmark(("Frame/Bare" + std::to_string(size.first) + "x" + std::to_string(size.second)).c_str(),
                                 BareFrame, size)
        ->Unit(benchmark::kMicrosecond);
  for (const ProgramListing& p : ProgramList()) {
    benchmark::RegisterBenchmark(("Frame/" + p.name).c_str(), ProgramFrame, p)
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
