// textways-gallery [--out DIR]: runs the sixteen programs headless, each with a script that lets
// its frames settle, and writes their windows, a sheet of all of them, index.html and report.json.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/gallery/inked_bounds.h"
#include "tools/gallery/page.h"
#include "tools/gallery/picture.h"
#include "tools/gallery/program_table.h"
#include "tools/gallery/report.h"
#include "tools/gallery/sheet.h"
#include "tools/gallery/trace_stats.h"
#include "tools/runner/runner.h"

namespace fs = std::filesystem;

namespace gallery {
namespace {

constexpr size_t kSettleFrames = 3;
constexpr int kTimeLimitSeconds = 60;
constexpr int kFrameLeft = 8, kFrameTop = 31;  // WS_OVERLAPPEDWINDOW border and caption

// Mouse moves 50 ms apart (paced programs make a frame for most of them) and repaints (the
// programs that draw on WM_PAINT only), then the key that shows more.
std::string Script(const ProgramEntry& p, const std::string& captureDir) {
  std::string s = "wait 100; repeat 10; move 100 100; wait 50; invalidate; wait 50; move 140 120; wait 50; end";
  // Captured right after the key: in the paced programs the next frame may draw over what it showed.
  // Pressed a few times: where the key is the only thing that draws, its frames settle too.
  if (!p.showKey.empty())
    s += "; repeat 5; key " + p.showKey + "; wait 50; end";
  s += "; capture-window " + captureDir + "/" + p.name + ".png";
  if (p.wireframe) {
    s += "; key F1; wait 50; repeat 3; move 100 100; wait 50; move 140 120; wait 50; end";
    s += "; capture-window " + captureDir + "/" + p.name + "-wireframe.png";
  }
  return s;
}

std::string Describe(const tw::runner::RunOutcome& run) {
  if (!run.started) return run.errorText;
  if (run.timedOut) return "still running after " + std::to_string(kTimeLimitSeconds) + " s";
  if (run.signal) return "crashed (signal " + std::to_string(run.signal) + ")";
  if (run.exitCode != 0) return "exit code " + std::to_string(run.exitCode);
  return "";
}

ProgramResult RunOne(const ProgramEntry& p, const std::string& binDir, const std::string& outDir,
                     const std::string& workDir) {
  ProgramResult r;
  r.entry = &p;
  const std::string tracePath = workDir + "/" + p.name + ".trace";
  r.run = tw::runner::RunHeadless(binDir, p.name, Script(p, workDir), tracePath, {.timeLimitSeconds = kTimeLimitSeconds});
  r.failure = Describe(r.run);
  std::vector<std::string> lines = ReadLines(tracePath);
  r.trace = ReadTrace(lines);
  r.costMicroseconds = MedianCost(r.trace.frames, kSettleFrames);
  r.callsPerFrame = CallsPerFrame(r.trace.frames, kSettleFrames);
  std::error_code ec;
  fs::create_directories(outDir + "/traces", ec);
  r.traceFile = "traces/" + p.name + ".trace";
  fs::copy_file(tracePath, outDir + "/" + r.traceFile, fs::copy_options::overwrite_existing, ec);

  Picture window;
  if (r.failure.empty() && !Picture::Load(workDir + "/" + p.name + ".png", &window))
    r.failure = "wrote no capture";
  if (r.failure.empty() && r.trace.frames.empty()) r.failure = "made no frame";
  if (window.Width() > 0) {
    r.picture = p.name + ".png";
    window.Save(outDir + "/" + r.picture);
    // The frame's caption carries the title: only the client area is searched for ink.
    const Box client{kFrameLeft, kFrameTop, window.Width() - 2 * kFrameLeft, window.Height() - kFrameTop - kFrameLeft};
    Box text = InkedBounds(window, client);
    if (text.Empty()) text = client;
    r.cropPicture = p.name + "-text.png";
    window.Crop(text.x, text.y, text.width, text.height).Save(outDir + "/" + r.cropPicture);
  }
  Picture wire;
  if (p.wireframe && Picture::Load(workDir + "/" + p.name + "-wireframe.png", &wire)) {
    r.wireframePicture = p.name + "-wireframe.png";
    wire.Save(outDir + "/" + r.wireframePicture);
  }
  r.ok = r.failure.empty();
  return r;
}

std::string ExecutableDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

int Usage() {
  std::fprintf(stderr, "usage: textways-gallery [--out DIR]\n");
  return 2;
}

}  // namespace
}  // namespace gallery

int main(int argc, char** argv) {
  using namespace gallery;
  std::string outDir = "gallery";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (arg.rfind("--out=", 0) == 0) {
      outDir = arg.substr(6);
    } else {
      return Usage();
    }
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (ec) {
    std::fprintf(stderr, "textways-gallery: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
    return 1;
  }
  outDir = fs::absolute(outDir).lexically_normal().string();
  const std::string binDir = ExecutableDir();

  // Captures go to a private folder first: its name holds nothing the script syntax would split.
  char pattern[] = "/tmp/textways-gallery-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("textways-gallery: temporary folder");
    return 1;
  }
  const std::string workDir = pattern;

  const std::vector<ProgramEntry>& programs = Programs();
  std::vector<ProgramResult> results(programs.size());
  std::atomic<size_t> next{0};
  std::mutex printing;
  size_t done = 0;
  auto worker = [&] {
    for (size_t i = next++; i < programs.size(); i = next++) {
      results[i] = RunOne(programs[i], binDir, outDir, workDir);
      std::lock_guard<std::mutex> lock(printing);
      const ProgramResult& r = results[i];
      ++done;
      if (r.ok)
        std::printf("[%2zu/%zu] %-22s ok      %5zu frames  %6ld us/frame\n", done, programs.size(),
                    programs[i].name.c_str(), r.trace.frames.size(), r.costMicroseconds);
      else
        std::printf("[%2zu/%zu] %-22s FAILED  %s\n", done, programs.size(), programs[i].name.c_str(),
                    r.failure.c_str());
      std::fflush(stdout);
    }
  };
  std::thread second(worker);
  worker();
  second.join();
  fs::remove_all(workDir, ec);

  bool written = WriteSheet(outDir, results, outDir + "/sheet.png");
  written = WriteJson(outDir + "/report.json", results) && written;
  written = WritePage(outDir, outDir + "/report.json", outDir + "/index.html") && written;
  int failed = 0;
  for (const ProgramResult& r : results) failed += r.ok ? 0 : 1;
  if (!written) std::fprintf(stderr, "textways-gallery: could not write every output in %s\n", outDir.c_str());
  if (failed) {
    std::fprintf(stderr, "textways-gallery: %d of %zu programs failed:", failed, programs.size());
    for (const ProgramResult& r : results)
      if (!r.ok) std::fprintf(stderr, " %s", r.entry->name.c_str());
    std::fprintf(stderr, "\n");
  }
  std::printf("gallery: %s/index.html\n", outDir.c_str());
  return failed || !written ? 1 : 0;
}
