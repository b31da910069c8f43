// The cost of one message on its way through the headless host: the script's mouse moves become
// WM_NCHITTEST, WM_SETCURSOR and WM_MOUSEMOVE, taken by GetMessageW and dispatched to a window
// procedure that hands them to DefWindowProcW, as the programs' default branch does. Trace off.
// Time: the CPU column, and every figure derived from it, is this process's CPU time, all threads
// (MeasureProcessCPUTime); the Time column is wall time.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "host/headless_host.h"
#include "display/screen.h"
#include "host/script.h"

namespace {

long g_messages = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++g_messages;
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

void BM_HeadlessDispatchPerMessage(benchmark::State& state) {
  tw::display::Screen::Instance().Reset(1280, 1024);
  const int moves = static_cast<int>(state.range(0));
  std::vector<tw::host::Command> script;
  std::string error;
  tw::host::ParseScript("repeat " + std::to_string(moves / 2) + "; move 10 10; move 11 10; end", &script, &error);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"dispatch bench";
  RegisterClassExW(&wc);
  long messages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tw::host::SetCurrent(std::make_unique<tw::host::HeadlessHost>(script));
    tw::host::Current().Start(&error);
    HWND window = CreateWindowExW(0, u"dispatch bench", u"bench", WS_OVERLAPPEDWINDOW, 100, 100, 640, 480,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    g_messages = 0;
    state.ResumeTiming();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    state.PauseTiming();
    messages += g_messages;
    tw::host::Current().Finish();
    state.ResumeTiming();
  }
  UnregisterClassW(u"dispatch bench", wc.hInstance);
  state.counters["ns_per_message"] =
      benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["messages"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessDispatchPerMessage)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
