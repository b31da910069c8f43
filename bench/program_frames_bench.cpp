// A frame of each of the sixteen programs, run headless as its own process without a trace, against
// the least its work must move and against a bare frame (Clear, BeginScene, EndScene, Present) of
// the same client area in this process. Every time here is CPU time (user and system, all threads):
// the programs' from the kernel's accounting of their processes, the bare frames' and the copies'
// from this process's CPU clock, so each ratio is CPU time over CPU time.
//
//   Frame/Memcpy<W>x<H>  memcpy of a client area's 4 W H bytes: the bandwidth of the limit model
//   Frame/Bare<W>x<H>    the bare frame of that client area
//   Frame/<program>      a frame of the program, with
//     x_limit   its CPU time over its limit model: the bytes its frame must move,
//                 4 W H (write the client area once) + 8 shaded pixels (read and write each)
//                 + 4 texels fetched + 2 uploaded bytes + 8 GDI pixels blitted,
//               at the bytes a CPU second of the memcpy of its client area (limit_us),
//               the counts a frame from the platform's own counters (TEXTWAYS_COUNTERS' frame log)
//     x_bare    its CPU time over the bare frame's
//
// A program's frame is whatever its script makes it draw: the gated programs a frame a mouse move,
// the ticking ones a tick and a paint, the others a paint each `invalidate` (gdi_text_font, whose
// paint draws nothing, its text box each Space).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bench_clock.h"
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

using bench::ProcessCpuSeconds;

// Measured so far by client size (the copies and the bare frames run first): the bare frame's CPU
// microseconds, and memcpy's bytes a CPU second.
std::map<std::pair<int, int>, double>& BareMicroseconds() {
  static std::map<std::pair<int, int>, double> bare;
  return bare;
}
std::map<std::pair<int, int>, double>& CopyBytesPerSecond() {
  static std::map<std::pair<int, int>, double> rate;
  return rate;
}

// The counters the limit model reads, summed over a run's frame log.
struct Work {
  double pixelsShaded = 0, texelsFetched = 0, uploadBytes = 0, gdiPixelsBlitted = 0;
  long lines = 0;
};

// Sums the fields of a frame log's "frame ..." lines; a line or a field it cannot read is skipped
// (the log is a file on disk like any other).
Work ReadCounters(const std::string& path) {
  Work w;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("frame ", 0) != 0) continue;
    ++w.lines;
    std::string_view rest(line);
    while (!rest.empty()) {
      const size_t space = rest.find(' ');
      const std::string_view field = rest.substr(0, space);
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
      const size_t eq = field.find('=');
      if (eq == std::string_view::npos) continue;
      const std::string_view name = field.substr(0, eq), text = field.substr(eq + 1);
      uint64_t value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error != std::errc() || end != text.data() + text.size()) continue;
      if (name == "pixelsShaded") w.pixelsShaded += double(value);
      else if (name == "texelsFetched") w.texelsFetched += double(value);
      else if (name == "uploadBytes") w.uploadBytes += double(value);
      else if (name == "gdiPixelsBlitted") w.gdiPixelsBlitted += double(value);
    }
  }
  return w;
}

// A traced run with the frame log on: the frames it made (the gallery's reading of the trace) and
// the counters they grew. Pacing runs in virtual time, so an untraced run makes the same frames.
struct Counted {
  long frames = -1;
  Work work;
};
Counted CountedRun(const ProgramListing& p, int pairs, const std::string& trace, const std::string& counters) {
  tw::runner::RunOutcome run = tw::runner::RunHeadless(TW_BIN_DIR, p.name, Script(p, pairs), trace,
                                                       {.env = {"TEXTWAYS_COUNTERS=" + counters}, .timeLimitSeconds = 120});
  if (!run.exited || run.exitCode != 0) return {};
  return {static_cast<long>(gallery::ReadTrace(gallery::ReadLines(trace)).frames.size()), ReadCounters(counters)};
}

// The least CPU time of seven untraced runs without the frame log.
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
// the extra frames it made (start-up and the first frames cancel out); its work the same way.
void ProgramFrame(benchmark::State& state, const ProgramListing& p) {
  const std::string base = "/tmp/textways-frames-" + p.name + "-" + std::to_string(getpid());
  const std::string trace = base + ".trace", counters = base + ".counters";
  constexpr int kShort = 200, kLong = 4200;
  for (auto _ : state) {
    const Counted shortRun = CountedRun(p, kShort, trace, counters), longRun = CountedRun(p, kLong, trace, counters);
    const double shortCpu = CpuSeconds(p, kShort), longCpu = CpuSeconds(p, kLong);
    if (shortRun.frames < 0 || longRun.frames <= shortRun.frames || shortCpu < 0 || longCpu < 0) {
      state.SkipWithError("the program did not run");
      break;
    }
    const double frames = static_cast<double>(longRun.frames - shortRun.frames);
    const double seconds = (longCpu - shortCpu) / frames;
    state.SetIterationTime(seconds);
    state.counters["frames"] = static_cast<double>(longRun.frames);
    const auto [w, h] = ClientSize(p);
    const double shaded = (longRun.work.pixelsShaded - shortRun.work.pixelsShaded) / frames;
    const double texels = (longRun.work.texelsFetched - shortRun.work.texelsFetched) / frames;
    const double uploaded = (longRun.work.uploadBytes - shortRun.work.uploadBytes) / frames;
    const double blitted = (longRun.work.gdiPixelsBlitted - shortRun.work.gdiPixelsBlitted) / frames;
    state.counters["shaded"] = shaded;
    state.counters["texels"] = texels;
    state.counters["uploaded"] = uploaded;
    state.counters["gdi_blitted"] = blitted;
    const double bytes = 4.0 * w * h + 8 * shaded + 4 * texels + 2 * uploaded + 8 * blitted;
    auto rate = CopyBytesPerSecond().find({w, h});
    if (rate != CopyBytesPerSecond().end()) {
      const double limit = bytes / rate->second;
      state.counters["limit_us"] = limit * 1e6;
      state.counters["x_limit"] = seconds / limit;
    }
    auto bare = BareMicroseconds().find({w, h});
    if (bare != BareMicroseconds().end()) state.counters["x_bare"] = seconds * 1e6 / bare->second;
  }
  unlink(trace.c_str());
  unlink(counters.c_str());
}

// memcpy of a client area's bytes, the destination after the source in one allocation and a cache
// line off a 4 KiB boundary (two page-aligned blocks make some copies stall on 4K aliasing, which
// would flatter every ratio).
void Copy(benchmark::State& state, std::pair<int, int> client) {
  const size_t bytes = size_t(client.first) * size_t(client.second) * 4;
  std::vector<uint8_t> storage(2 * bytes + 4096 + 64, 0x5A);
  uint8_t* from = storage.data();
  uint8_t* to = storage.data() + bytes + 4096 + 64;
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    std::memcpy(to, from, bytes);
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
  }
  const double cpu = ProcessCpuSeconds() - start;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  if (state.iterations() > 0 && cpu > 0) CopyBytesPerSecond()[client] = double(bytes) * double(state.iterations()) / cpu;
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
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FF, 1.0f, 0);
    device->BeginScene();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  const double cpu = ProcessCpuSeconds() - start;
  if (state.iterations() > 0) BareMicroseconds()[client] = cpu * 1e6 / static_cast<double>(state.iterations());
  auto rate = CopyBytesPerSecond().find(client);
  if (rate != CopyBytesPerSecond().end() && state.iterations() > 0)
    state.counters["x_limit"] = cpu / static_cast<double>(state.iterations()) /
                                (4.0 * client.first * client.second / rate->second);
  device->Release();
  d3d->Release();
  DestroyWindow(window);
}

}  // namespace

// The copy and the bare frame of each client size first, then the sixteen programs
// (programs/programs.def). Google Benchmark's CPU column is this process's CPU time (all threads).
int main(int argc, char** argv) {
  std::vector<std::pair<int, int>> sizes;
  for (const ProgramListing& p : ProgramList())
    if (std::find(sizes.begin(), sizes.end(), ClientSize(p)) == sizes.end()) sizes.push_back(ClientSize(p));
  for (const std::pair<int, int>& size : sizes) {
    const std::string name = std::to_string(size.first) + "x" + std::to_string(size.second);
    benchmark::RegisterBenchmark(("Frame/Memcpy" + name).c_str(), Copy, size)
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Frame/Bare" + name).c_str(), BareFrame, size)
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMicrosecond);
  }
  // Manual time: each program's CPU time a frame, from its runs' resource usage.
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
