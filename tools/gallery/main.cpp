// textways-gallery [--out DIR]: runs the sixteen programs headless, each with a script that lets
// its frames settle, and writes their windows, a sheet of all of them, index.html and report.json.
// Each program runs twice: traced (pictures, calls, one frame's calls) and measured (the trace off,
// the platform's counters on, a hundred and more settled frames timed in the program). Then the
// scaling sweep runs each technique family for growing amounts of text.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/gallery/counter_log.h"
#include "tools/gallery/inked_bounds.h"
#include "tools/gallery/page.h"
#include "tools/gallery/picture.h"
#include "tools/gallery/program_table.h"
#include "tools/gallery/quality.h"
#include "tools/gallery/report.h"
#include "tools/gallery/scaling.h"
#include "tools/gallery/sheet.h"
#include "tools/gallery/text_replay.h"
#include "tools/gallery/trace_stats.h"
#include "runtime/codepage.h"
#include "text/font_source.h"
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

// The measuring runs: the same moves and repaints (and key) many times over, so that every program
// makes fifty and more settled frames in each; several runs of each program (--runs, seven by
// default), one program at a time and round after round, so that a disturbance of the machine
// falls on one run of a few and on every program alike. The runs' settled frames are pooled.
constexpr int kMeasureRounds = 50;
constexpr int kDefaultRuns = 7;
constexpr int kMostRuns = 100;
std::string MeasureScript(const ProgramEntry& p) {
  std::string s = "wait 100; repeat " + std::to_string(kMeasureRounds) +
                  "; move 100 100; wait 50; invalidate; wait 50; move 140 120; wait 50";
  if (!p.showKey.empty()) s += "; key " + p.showKey + "; wait 50";
  return s + "; end";
}

std::string Describe(const RunOutcome& run) {
  if (!run.started) return "did not start";
  if (run.timedOut) return "did not end within " + std::to_string(kTimeLimitSeconds) + " s";
  if (run.signal) return "crashed with signal " + std::to_string(run.signal);
  if (run.exitCode != 0) return "exit code " + std::to_string(run.exitCode);
  return "";
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  constexpr size_t kMost = 2000;
  if (text.size() > kMost) text = text.substr(0, kMost) + "...";
  return text;
}

// One measuring run: its settled frames join `pooled`. A failed run fails the program.
void MeasureOnce(const ProgramEntry& p, const std::string& binDir, const std::string& workDir, ProgramResult* r,
                 std::vector<CounterFrame>* pooled) {
  const std::string countersPath = workDir + "/" + p.name + ".counters";
  r->measureRun = RunHeadless(binDir, p.name, MeasureScript(p), "",
                              {.env = {"TEXTWAYS_COUNTERS=" + countersPath}, .timeLimitSeconds = kTimeLimitSeconds});
  std::string failure = Describe(r->measureRun);
  std::vector<CounterFrame> frames = ReadCounterLog(ReadLines(countersPath));
  if (failure.empty() && frames.size() <= kSettleFrames) failure = "made no settled frame";
  if (!failure.empty()) {
    r->ok = false;
    r->failure = "measuring run: " + failure;
    r->errorText = Trimmed(r->measureRun.errorText);
    return;
  }
  pooled->insert(pooled->end(), frames.begin() + kSettleFrames, frames.end());
  ++r->measuringRuns;
}

void Summarize(const std::vector<CounterFrame>& pooled, ProgramResult* r) {
  r->cost = SettledCost(pooled, 0);
  r->costMicroseconds = r->cost.valid ? std::lround(r->cost.median) : -1;
  r->perFrame = SettledCounters(pooled, 0);
}

ProgramResult RunOne(const ProgramEntry& p, const std::string& binDir, const std::string& outDir,
                     const std::string& workDir) {
  ProgramResult r;
  r.entry = &p;
  const std::string tracePath = workDir + "/" + p.name + ".trace";
  r.run = RunHeadless(binDir, p.name, Script(p, workDir), tracePath, {.timeLimitSeconds = kTimeLimitSeconds});
  r.failure = Describe(r.run);
  std::vector<std::string> lines = ReadLines(tracePath);
  r.trace = ReadTrace(lines);
  r.callsPerFrame = CallsPerFrame(r.trace.frames, kSettleFrames);
  // The text calls of the frame the capture shows: the last before F1 (wireframe) or the last.
  r.textCalls = CapturedTextCalls(lines, p.wireframe ? "WndProc(WM_KEYDOWN, 0x70," : "");
  if (r.trace.frames.size() > kSettleFrames) r.frameCalls = r.trace.frames[kSettleFrames].lines;
  std::error_code ec;
  if (fs::exists(tracePath, ec)) {
    fs::create_directories(outDir + "/traces", ec);
    const std::string traceFile = "traces/" + p.name + ".trace";
    if (fs::copy_file(tracePath, outDir + "/" + traceFile, fs::copy_options::overwrite_existing, ec))
      r.traceFile = traceFile;
  }

  Picture window;
  if (r.failure.empty() && !Picture::Load(workDir + "/" + p.name + ".png", &window))
    r.failure = "wrote no capture";
  if (r.failure.empty() && r.trace.frames.empty()) r.failure = "made no frame";
  if (!r.failure.empty()) r.errorText = Trimmed(r.run.errorText);
  if (window.Width() > 0) {
    r.picture = p.name + ".png";
    window.Save(outDir + "/" + r.picture);
    // The frame's caption carries the title: only the client area is searched for ink.
    const Box client{kFrameLeft, kFrameTop, window.Width() - 2 * kFrameLeft, window.Height() - kFrameTop - kFrameLeft};
    r.textBox = InkedBounds(window, client);
    if (r.textBox.Empty()) r.textBox = client;
    r.cropPicture = p.name + "-text.png";
    window.Crop(r.textBox.x, r.textBox.y, r.textBox.width, r.textBox.height).Save(outDir + "/" + r.cropPicture);
  }
  Picture wire;
  if (p.wireframe && Picture::Load(workDir + "/" + p.name + "-wireframe.png", &wire)) {
    r.wireframePicture = p.name + "-wireframe.png";
    wire.Save(outDir + "/" + r.wireframePicture);
  }
  r.ok = r.failure.empty();
  return r;
}

// The family the platform's font mapper gives a request: the reference renders that face, so that
// it judges the rendering and not the choice of face.
std::string MappedFace(const TracedFont& font) {
  tw::text::FontRequest request;
  request.height = font.height;
  request.weight = font.weight;
  request.italic = font.italic;
  request.quality = font.quality;
  request.face = font.face;
  std::shared_ptr<tw::text::Font> realized = tw::text::FontSource::Instance().Realize(request);
  return tw::codepage::Utf16ToUtf8(realized ? realized->FaceName() : font.face);
}

std::string ExecutableDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

// Creates and removes a file in `dir`: false, with the reason, when the folder cannot be written.
bool Writable(const std::string& dir, std::string* reason) {
  std::string probe = dir + "/.textways-gallery-XXXXXX";
  const int fd = mkstemp(probe.data());
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  const bool written = write(fd, "x", 1) == 1;
  if (!written) *reason = std::strerror(errno);
  close(fd);
  unlink(probe.c_str());
  return written;
}

int Usage() {
  std::fprintf(stderr, "usage: textways-gallery [--out DIR] [--runs N]\n"
                       "  --runs N  measuring runs of each program, pooled (1 to %d, default %d)\n",
               kMostRuns, kDefaultRuns);
  return 2;
}

}  // namespace
}  // namespace gallery

int main(int argc, char** argv) {
  using namespace gallery;
  std::string outDir = "gallery";
  int runs = kDefaultRuns;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (arg.rfind("--out=", 0) == 0) {
      outDir = arg.substr(6);
    } else if (arg == "--runs" || arg.rfind("--runs=", 0) == 0) {
      std::string value;
      if (arg == "--runs") {
        if (i + 1 >= argc) return Usage();
        value = argv[++i];
      } else {
        value = arg.substr(7);
      }
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || errno || n < 1 || n > kMostRuns) {
        std::fprintf(stderr, "textways-gallery: --runs takes a whole number from 1 to %d, not '%s'\n", kMostRuns,
                     value.c_str());
        return 2;
      }
      runs = static_cast<int>(n);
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
  std::string reason;
  if (!Writable(outDir, &reason)) {
    std::fprintf(stderr, "textways-gallery: cannot write into %s: %s\n", outDir.c_str(), reason.c_str());
    return 1;
  }
  const std::string binDir = ExecutableDir();

  // Captures go to a private folder first: its name holds nothing the script syntax would split.
  char pattern[] = "/tmp/textways-gallery-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("textways-gallery: temporary folder");
    return 1;
  }
  const std::string workDir = pattern;

  // The traced runs (pictures and calls) on two workers; then, one process at a time so that no
  // measurement shares the machine with another, the measuring runs and the scaling families.
  const std::vector<ProgramEntry>& programs = Programs();
  const auto& families = ScalingFamilies();
  std::vector<ProgramResult> results(programs.size());
  std::vector<ScalingFamily> scaling(families.size());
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
        std::printf("[%2zu/%zu] %-22s ok      %5zu frames traced\n", done, programs.size(), programs[i].name.c_str(),
                    r.trace.frames.size());
      else
        std::printf("[%2zu/%zu] %-22s FAILED  %s\n", done, programs.size(), programs[i].name.c_str(),
                    r.failure.c_str());
      std::fflush(stdout);
    }
  };
  std::thread second(worker);
  worker();
  second.join();

  // The platform's own memory: the baseline program (one quad, no text) with a window and a
  // device and no frame drawn. Each program's memory is shown as its growth over this.
  const RunOutcome baseline = RunHeadless(binDir, "quad_indexed_basic", "wait 0", "", {.timeLimitSeconds = kTimeLimitSeconds});
  const long baselineKb = Describe(baseline).empty() ? baseline.peakMemoryKb : -1;

  // The text against its FreeType reference (the font engines are used from this thread only).
  tw::text::FontSource::Instance().AddPrivateFont(binDir + "/2002.ttf");
  FreeTypeText freetype;
  freetype.AddFontFile(binDir + "/2002.ttf");
  // The programs' substitution file: characters a face lacks come from the faces the programs'
  // mapper takes them from.
  if (!freetype.LoadSubstitutions(TEXTWAYS_FONTS_CONF, "TextwaysFallback"))
    std::fprintf(stderr, "textways-gallery: %s could not be read; references take fontconfig's fallback faces\n",
                 TEXTWAYS_FONTS_CONF);
  for (size_t i = 0; i < programs.size(); ++i) {
    ProgramResult& r = results[i];
    Picture window;
    if (!r.ok || !Picture::Load(outDir + "/" + r.picture, &window)) continue;
    const Box& c = r.textBox;
    r.quality = MeasureText(window, r.textCalls, programs[i].text, c.x, c.y, c.width, c.height, &freetype, MappedFace);
    if (!r.quality.valid) continue;
    // Beside the program's own crop, over the same box and at the same scale.
    r.referencePicture = programs[i].name + "-reference.png";
    r.quality.reference.Crop(c.x, c.y, c.width, c.height).Save(outDir + "/" + r.referencePicture);
    r.secondReferencePicture = programs[i].name + "-reference-second.png";
    r.quality.secondReference.Crop(c.x, c.y, c.width, c.height).Save(outDir + "/" + r.secondReferencePicture);
  }

  std::vector<std::vector<CounterFrame>> pooled(programs.size());
  for (int run = 1; run <= runs; ++run)
    for (size_t i = 0; i < programs.size(); ++i)
      if (results[i].ok) MeasureOnce(programs[i], binDir, workDir, &results[i], &pooled[i]);
  done = 0;
  for (size_t i = 0; i < programs.size(); ++i) {
    ProgramResult& r = results[i];
    ++done;
    if (!r.ok) {
      if (r.measureRun.started)
        std::printf("[%2zu/%zu] %-22s FAILED  %s\n", done, programs.size(), programs[i].name.c_str(), r.failure.c_str());
      continue;
    }
    Summarize(pooled[i], &r);
    std::printf("[%2zu/%zu] %-22s measured %5zu frames  %6ld us/frame (IQR %.0f-%.0f)\n", done, programs.size(),
                programs[i].name.c_str(), r.cost.frames, r.costMicroseconds, r.cost.lowerQuartile,
                r.cost.upperQuartile);
  }
  for (size_t f = 0; f < families.size(); ++f) {
    const std::string& name = families[f].first;
    scaling[f] = RunScaling(binDir, name, workDir + "/scaling-" + name + ".txt", kTimeLimitSeconds);
    const ScalingFamily& s = scaling[f];
    if (s.ok)
      std::printf("[%zu/%zu] scaling %-15s ok      %.1f us a frame + %.3f us a glyph\n", f + 1, families.size(),
                  name.c_str(), s.cpu.fixed, s.cpu.perGlyph);
    else
      std::printf("[%zu/%zu] scaling %-15s FAILED  %s\n", f + 1, families.size(), name.c_str(), s.failure.c_str());
    std::fflush(stdout);
  }
  fs::remove_all(workDir, ec);

  bool written = WriteSheet(outDir, results, outDir + "/sheet.png");
  written = WriteJson(outDir + "/report.json", results, scaling, baselineKb, runs) && written;
  written = WritePage(outDir, outDir + "/report.json", outDir + "/index.html") && written;
  int failed = 0;
  for (const ProgramResult& r : results) failed += r.ok ? 0 : 1;
  int scalingFailed = 0;
  for (const ScalingFamily& s : scaling) scalingFailed += s.ok ? 0 : 1;
  if (scalingFailed) std::fprintf(stderr, "textways-gallery: %d scaling families failed\n", scalingFailed);
  if (!written) std::fprintf(stderr, "textways-gallery: could not write every output in %s\n", outDir.c_str());
  if (failed) {
    std::fprintf(stderr, "textways-gallery: %d of %zu programs failed:", failed, programs.size());
    for (const ProgramResult& r : results)
      if (!r.ok) std::fprintf(stderr, " %s", r.entry->name.c_str());
    std::fprintf(stderr, "\n");
  }
  if (written) std::printf("gallery: %s/index.html\n", outDir.c_str());
  return failed || scalingFailed || !written ? 1 : 0;
}
