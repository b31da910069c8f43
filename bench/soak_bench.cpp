// The long soak: each paced program (programs/programs.def) through an hour of virtual time (36,000 mouse moves 100 ms
// apart), run headless as its own process. Reports the wall time, the frames made and whether the
// live GDI and COM counts after the last move equal those after the first.
// Time: wall time (manual): how long an hour of virtual time takes to run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "programs/program_list.h"
#include "tools/gallery/trace_stats.h"
#include "tools/runner/runner.h"

namespace {

struct Live {
  long gdi = -1, com = -1;
};

Live LiveOn(const std::string& line) {
  Live live;
  size_t g = line.find("live-gdi="), c = line.find("live-com=");
  if (g != std::string::npos) live.gdi = std::stol(line.substr(g + 9));
  if (c != std::string::npos) live.com = std::stol(line.substr(c + 9));
  return live;
}

void SoakHour(benchmark::State& state, const char* program) {
  const std::string trace = "/tmp/textways-soak-" + std::string(program) + "-" + std::to_string(getpid());
  const std::string script = "wait 100; repeat 18000; move 100 100; wait 100; move 102 101; wait 100; end";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    tw::runner::RunOutcome run = tw::runner::RunHeadless(TW_BIN_DIR, program, script, trace, {.timeLimitSeconds = 3600});
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!run.exited || run.exitCode != 0) {
      state.SkipWithError("the program did not run to the end");
      break;
    }
    std::vector<std::string> lines = gallery::ReadLines(trace);
    Live first, last;
    for (const std::string& line : lines) {
      if (line.find(" WndProc(WM_MOUSEMOVE") == std::string::npos) continue;
      Live live = LiveOn(line);
      if (first.gdi < 0) first = live;
      last = live;
    }
    gallery::TraceStats stats = gallery::ReadTrace(lines);
    state.counters["frames"] = static_cast<double>(stats.frames.size());
    state.counters["live_equal"] = first.gdi == last.gdi && first.com == last.com ? 1 : 0;
    state.counters["peak_kb"] = static_cast<double>(run.peakMemoryKb);
  }
  unlink(trace.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  for (const ProgramListing& p : ProgramList()) {
    if (!p.paced) continue;
    benchmark::RegisterBenchmark(("SoakHour/" + p.name).c_str(), SoakHour, p.name.c_str())
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
