// textways-gallery [--out DIR] [--runs N] [--only NAMES] [--dpi N] [--baseline OLD/report.json]
//                  [--text STRING | --text-file FILE [--font NAME] [--font-file PATH] [--size PX]
//                   [--weight W] [--italic]]
// runs the sixteen programs headless (or, given a text, the six technique families on it), each
// with a script that lets its frames settle, and writes their windows, a sheet of all of them,
// index.html, report.json and report.csv. A bad option, text or font is a message and exit 2.
// Each program runs twice: traced (pictures, calls, one frame's calls) and measured (the trace off,
// the platform's counters on, a hundred and more settled frames timed in the program). Then the
// scaling sweep runs each technique family for growing amounts of text.
//
// Every output is written into a staging folder inside DIR and moved into place only when all of
// them were written (staged_outputs.h): a run that fails to write, runs out of memory or is
// interrupted (SIGINT, SIGTERM, SIGHUP) leaves DIR as it was, and its temporary folders are removed.
// Exit codes: 0 every program ran and every output was written; 1 a program failed (the page shows
// it) or an output could not be written (DIR as it was); 2 the gallery could not run at all (bad
// arguments, no usable TMPDIR, not enough memory), DIR as it was.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/gallery/counter_log.h"
#include "tools/gallery/custom_text.h"
#include "tools/gallery/families.h"
#include "tools/gallery/options.h"
#include "tools/gallery/report_table.h"
#include "tools/gallery/inked_bounds.h"
#include "tools/gallery/page.h"
#include "tools/gallery/picture.h"
#include "tools/gallery/program_table.h"
#include "tools/gallery/quality.h"
#include "tools/gallery/report.h"
#include "tools/gallery/scaling.h"
#include "tools/gallery/sheet.h"
#include "tools/gallery/staged_outputs.h"
#include "tools/gallery/text_replay.h"
#include "tools/gallery/trace_stats.h"
#include "runtime/atomic_file.h"
#include "runtime/codepage.h"
#include "runtime/quote.h"
#include "text/font_source.h"
#include "tools/runner/runner.h"

namespace fs = std::filesystem;

namespace gallery {
namespace {

constexpr size_t kSettleFrames = 3;
constexpr int kTimeLimitSeconds = 60;
constexpr int kFrameLeft = 8, kFrameTop = 31;  // WS_OVERLAPPEDWINDOW border and caption

// What every run gets besides its own settings (TEXTWAYS_DPI when --dpi is given).
std::vector<std::string> commonEnv;

std::string Executable(const ProgramEntry& p) { return p.executable.empty() ? p.name : p.executable; }
std::vector<std::string> WithCommon(std::vector<std::string> env) {
  env.insert(env.begin(), commonEnv.begin(), commonEnv.end());
  return env;
}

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
std::string MeasureScript(const ProgramEntry& p) {
  std::string s = "wait 100; repeat " + std::to_string(kMeasureRounds) +
                  "; move 100 100; wait 50; invalidate; wait 50; move 140 120; wait 50";
  if (!p.showKey.empty()) s += "; key " + p.showKey + "; wait 50";
  return s + "; end";
}

std::string Describe(const RunOutcome& run) {
  if (run.canceled) return "interrupted";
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
  r->measureRun = RunHeadless(binDir, Executable(p), MeasureScript(p), "",
                              {.env = WithCommon({"TEXTWAYS_COUNTERS=" + countersPath}),
                               .timeLimitSeconds = kTimeLimitSeconds, .args = p.args});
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

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ProgramResult RunOne(const ProgramEntry& p, const std::string& binDir, StagedOutputs& outputs,
                     const std::string& workDir) {
  const std::string& outDir = outputs.Dir();
  auto save = [&](const Picture& picture, const std::string& file) {
    std::string error;
    if (!picture.Save(outDir + "/" + file, &error)) outputs.Failed(outDir + "/" + file, error);
  };
  ProgramResult r;
  r.entry = &p;
  const std::string tracePath = workDir + "/" + p.name + ".trace";
  r.run = RunHeadless(binDir, Executable(p), Script(p, workDir), tracePath,
                      {.env = WithCommon({}), .timeLimitSeconds = kTimeLimitSeconds, .args = p.args});
  r.failure = Describe(r.run);
  std::vector<std::string> lines = ReadLines(tracePath);
  r.trace = ReadTrace(lines);
  r.callsPerFrame = CallsPerFrame(r.trace.frames, kSettleFrames);
  // The text calls of the frame the capture shows: the last before F1 (wireframe) or the last.
  r.textCalls = CapturedTextCalls(lines, p.wireframe ? "WndProc(WM_KEYDOWN, 0x70," : "");
  if (r.trace.frames.size() > kSettleFrames) r.frameCalls = r.trace.frames[kSettleFrames].lines;
  std::error_code ec;
  if (fs::exists(tracePath, ec)) {
    const std::string traceFile = "traces/" + p.name + ".trace";
    fs::create_directories(outDir + "/traces", ec);
    std::string error = ec ? "cannot write: " + ec.message() : "";
    if (!ec && tw::files::WriteWholeFile(outDir + "/" + traceFile, ReadText(tracePath), &error)) r.traceFile = traceFile;
    else outputs.Failed(outDir + "/" + traceFile, error);
  }

  Picture window;
  if (r.failure.empty() && !Picture::Load(workDir + "/" + p.name + ".png", &window))
    r.failure = "wrote no capture";
  if (r.failure.empty() && r.trace.frames.empty()) r.failure = "made no frame";
  if (!r.failure.empty()) r.errorText = Trimmed(r.run.errorText);
  if (window.Width() > 0) {
    r.picture = p.name + ".png";
    save(window, r.picture);
    // The frame's caption carries the title: only the client area is searched for ink.
    const Box client{kFrameLeft, kFrameTop, window.Width() - 2 * kFrameLeft, window.Height() - kFrameTop - kFrameLeft};
    r.textBox = InkedBounds(window, client);
    if (r.textBox.Empty()) r.textBox = client;
    r.cropPicture = p.name + "-text.png";
    save(window.Crop(r.textBox.x, r.textBox.y, r.textBox.width, r.textBox.height), r.cropPicture);
  }
  Picture wire;
  if (p.wireframe && Picture::Load(workDir + "/" + p.name + "-wireframe.png", &wire)) {
    r.wireframePicture = p.name + "-wireframe.png";
    save(wire, r.wireframePicture);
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

int Usage(const std::string& error) {
  std::fprintf(stderr,
               "textways-gallery: %s\n"
               "usage: textways-gallery [--out DIR] [--runs N] [--only NAMES] [--dpi N] [--baseline OLD/report.json]\n"
               "                        [--text STRING | --text-file FILE] [--font NAME] [--font-file PATH]\n"
               "                        [--size PX] [--weight W] [--italic]\n"
               "  --runs N  measuring runs of each program, pooled (1 to %d, default %d)\n",
               error.c_str(), kMostRuns, GalleryOptions().runs);
  return 2;
}

// Writes the text as the family programs read it: UTF-8 lines, LF.
bool WriteText(const std::string& path, const CustomText& text, std::string* error) {
  std::string bytes;
  for (const std::string& line : text.lines) bytes += line + "\n";
  return tw::files::WriteWholeFile(path, bytes, error);
}

// The folder for the programs' captures, traces and logs: TMPDIR, else /tmp. False, with `why`,
// when it is not a folder this process can write into, or when its name holds what a script's
// file name cannot (a space, ';' or '#', a control byte).
bool TemporaryRoot(std::string* root, std::string* why) {
  const char* set = std::getenv("TMPDIR");
  *root = set && *set ? set : "/tmp";
  const std::string shown = set && *set ? "TMPDIR " + tw::Quoted(*root) : "the temporary folder /tmp";
  std::error_code ec;
  *root = fs::absolute(*root, ec).lexically_normal().string();  // the programs run in their own folder
  while (root->size() > 1 && root->back() == '/') root->pop_back();
  for (char c : *root)
    if (static_cast<unsigned char>(c) <= ' ' || c == ';' || c == '#' || c == 0x7f) {
      *why = shown + " holds a character a script's file name cannot (a space, ';', '#' or a control byte)";
      return false;
    }
  struct stat st {};
  if (stat(root->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(root->c_str(), W_OK | X_OK) != 0) {
    const int e = errno;
    *why = shown + " is not a folder it can write into: " +
           (S_ISREG(st.st_mode) || (st.st_mode && !S_ISDIR(st.st_mode)) ? std::string("Not a directory") : std::strerror(e));
    return false;
  }
  return true;
}

// SIGINT, SIGTERM and SIGHUP, from the moment this is made: blocked in every thread, and taken by
// a thread of its own, which ends the programs under way (their process groups) so that the run
// can remove what it made and stop.
std::atomic<int> interruptedBy{0};
class InterruptWatch {
 public:
  InterruptWatch() {
    sigemptyset(&signals_);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals_, s);
    pthread_sigmask(SIG_BLOCK, &signals_, &saved_);
    thread_ = std::thread([this] {
      const timespec tick{0, 100 * 1000 * 1000};
      while (!stop_) {
        const int s = sigtimedwait(&signals_, nullptr, &tick);
        if (s <= 0) continue;
        interruptedBy = s;
        tw::runner::CancelRuns();
        return;
      }
    });
  }
  ~InterruptWatch() {
    stop_ = true;
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }

 private:
  sigset_t signals_, saved_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

bool Interrupted() { return interruptedBy != 0; }

int Run(int argc, char** argv) {
  GalleryOptions options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) return Usage(error);
  nlohmann::json oldReport;
  if (!options.baseline.empty() && !ReadReport(options.baseline, &oldReport, &error)) {
    std::fprintf(stderr, "textways-gallery: --baseline: %s\n", error.c_str());
    return 2;
  }
  CustomText custom;
  if (options.Custom() && !LoadCustomText(options, &custom, &error)) {
    std::fprintf(stderr, "textways-gallery: %s\n", error.c_str());
    return 2;
  }
  {
    std::vector<std::string> known = families::Names();
    if (!options.Custom())
      for (const ProgramEntry& p : Programs()) known.push_back(p.name);
    if (!CheckOnly(options.only, known, &error)) {
      std::fprintf(stderr, "textways-gallery: %s\n", error.c_str());
      return 2;
    }
  }
  auto chosen = [&](const std::string& name) {
    return options.only.empty() || std::find(options.only.begin(), options.only.end(), name) != options.only.end();
  };
  if (options.dpi) commonEnv.push_back("TEXTWAYS_DPI=" + std::to_string(options.dpi));
  std::string outDir = options.outDir;
  const int runs = options.runs;
  std::string tempRoot, why;
  if (!TemporaryRoot(&tempRoot, &why)) {
    std::fprintf(stderr, "textways-gallery: %s\n", why.c_str());
    return 2;
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (ec) {
    std::fprintf(stderr, "textways-gallery: cannot create %s: %s\n", tw::Quoted(outDir).c_str(), ec.message().c_str());
    return 1;
  }
  outDir = fs::absolute(outDir).lexically_normal().string();
  if (outDir.size() > 1 && outDir.back() == '/') outDir.pop_back();
  std::string reason;
  if (!Writable(outDir, &reason)) {
    std::fprintf(stderr, "textways-gallery: cannot write into %s: %s\n", tw::Quoted(outDir).c_str(), reason.c_str());
    return 1;
  }
  const std::string binDir = ExecutableDir();

  InterruptWatch watch;
  // Captures go to a private folder first: its name holds nothing the script syntax would split.
  OwnedFolder work;
  if (!work.Make(tempRoot + "/textways-gallery-XXXXXX", &why)) {
    std::fprintf(stderr, "textways-gallery: cannot make a temporary folder in %s: %s\n", tw::Quoted(tempRoot).c_str(),
                 why.c_str());
    return 2;
  }
  const std::string workDir = work.Path();
  StagedOutputs outputs;
  if (!outputs.Begin(outDir, &why)) {
    std::fprintf(stderr, "textways-gallery: %s\n", why.c_str());
    return 1;
  }
  const std::string& stageDir = outputs.Dir();

  // The traced runs (pictures and calls) on two workers; then, one process at a time so that no
  // measurement shares the machine with another, the measuring runs and the scaling families.
  // The entries run: the sixteen programs, or the families on the user's text; those --only names.
  const std::string textPath = workDir + "/text.txt";
  if (options.Custom() && !WriteText(textPath, custom, &error)) {
    std::fprintf(stderr, "textways-gallery: %s: %s\n", tw::Quoted(textPath).c_str(), error.c_str());
    return 2;
  }
  // --only: the programs named run, and the sweeps of the families named.
  std::vector<ProgramEntry> programs;
  for (const ProgramEntry& p : options.Custom() ? FamilyEntries(custom, textPath) : Programs())
    if (chosen(p.name)) programs.push_back(p);
  std::vector<std::pair<std::string, std::string>> families;
  for (const auto& family : ScalingFamilies())
    if (chosen(family.first)) families.push_back(family);
  const std::vector<std::string> scalingArgs = options.Custom() ? FamilyArguments(custom, textPath) : std::vector<std::string>{};
  std::vector<ProgramResult> results(programs.size());
  std::vector<ScalingFamily> scaling(families.size());
  std::atomic<size_t> next{0};
  std::mutex printing;
  std::exception_ptr thrown;  // what a worker threw, thrown again here once both have ended
  size_t done = 0;
  auto worker = [&] {
    try {
      for (size_t i = next++; i < programs.size() && !Interrupted(); i = next++) {
        results[i] = RunOne(programs[i], binDir, outputs, workDir);
        std::lock_guard<std::mutex> lock(printing);
        const ProgramResult& r = results[i];
        ++done;
        if (r.ok)
          std::printf("[%2zu/%zu] %-22s ok      %5zu frames traced\n", done, programs.size(), programs[i].name.c_str(),
                      r.trace.frames.size());
        else if (!Interrupted())
          std::printf("[%2zu/%zu] %-22s FAILED  %s\n", done, programs.size(), programs[i].name.c_str(),
                      r.failure.c_str());
        std::fflush(stdout);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(printing);
      if (!thrown) thrown = std::current_exception();
      tw::runner::CancelRuns();
    }
  };
  {
    std::thread second(worker);
    worker();
    second.join();
  }
  if (thrown) std::rethrow_exception(thrown);
  if (Interrupted()) return 1;

  // The platform's own memory: the baseline program (one quad, no text) with a window and a
  // device and no frame drawn. Each program's memory is shown as its growth over this.
  const RunOutcome baseline =
      RunHeadless(binDir, "quad_indexed_basic", "wait 0", "", {.env = WithCommon({}), .timeLimitSeconds = kTimeLimitSeconds});
  const long baselineKb = Describe(baseline).empty() ? baseline.peakMemoryKb : -1;

  // The text against its FreeType reference (the font engines are used from this thread only).
  tw::text::FontSource::Instance().AddPrivateFont(binDir + "/2002.ttf");
  if (!custom.fontFile.empty()) tw::text::FontSource::Instance().AddPrivateFont(custom.fontFile);
  FreeTypeText freetype;
  freetype.AddFontFile(binDir + "/2002.ttf");
  // The programs' substitution file: characters a face lacks come from the faces the programs'
  // mapper takes them from.
  if (!options.Custom() && !freetype.LoadSubstitutions(TEXTWAYS_FONTS_CONF, "TextwaysFallback"))
    std::fprintf(stderr, "textways-gallery: %s could not be read; references take fontconfig's fallback faces\n",
                 TEXTWAYS_FONTS_CONF);
  std::vector<nlohmann::json> clusters(programs.size(), nlohmann::json::array());
  for (size_t i = 0; i < programs.size() && !Interrupted(); ++i) {
    ProgramResult& r = results[i];
    Picture window;
    if (!r.ok || !Picture::Load(stageDir + "/" + r.picture, &window)) continue;
    if (options.Custom()) {
      // The user's text against its shaped reference.
      ShapedQuality shaped = MeasureShaped(window, programs[i].text);
      r.quality = std::move(shaped.quality);
      clusters[i] = std::move(shaped.clusters);
    } else {
      // A program that asks for points draws its text larger at a higher DPI: the traced calls
      // carry the height it asked for; the listed text, used where there are none, is scaled here.
      ReferenceText listed = programs[i].text;
      if (listed.dpiScaled && options.dpi)
        listed.height = (listed.height * options.dpi + (listed.height < 0 ? -48 : 48)) / 96;
      const Box& c = r.textBox;
      r.quality = MeasureText(window, r.textCalls, listed, c.x, c.y, c.width, c.height, &freetype, MappedFace);
    }
    if (!r.quality.valid) continue;
    // A family that leaves characters out inks less than the reference: its crop takes in the
    // reference's box too, so that what is missing shows beside it.
    if (options.Custom()) {
      const TextQuality& q = r.quality;
      const int x0 = std::min(r.textBox.x, q.boxX), y0 = std::min(r.textBox.y, q.boxY);
      const int x1 = std::max(r.textBox.x + r.textBox.width, q.boxX + q.boxWidth);
      const int y1 = std::max(r.textBox.y + r.textBox.height, q.boxY + q.boxHeight);
      r.textBox = Box{x0, y0, x1 - x0, y1 - y0};
      if (!window.Crop(x0, y0, x1 - x0, y1 - y0).Save(stageDir + "/" + r.cropPicture, &error))
        outputs.Failed(stageDir + "/" + r.cropPicture, error);
    }
    // Beside the program's own crop, over the same box and at the same scale.
    const Box& c = r.textBox;
    r.referencePicture = programs[i].name + "-reference.png";
    if (!r.quality.reference.Crop(c.x, c.y, c.width, c.height).Save(stageDir + "/" + r.referencePicture, &error))
      outputs.Failed(stageDir + "/" + r.referencePicture, error);
    // The shaped reference of a user's text has no second rendering.
    if (r.quality.secondReference.Width() == 0) continue;
    r.secondReferencePicture = programs[i].name + "-reference-second.png";
    if (!r.quality.secondReference.Crop(c.x, c.y, c.width, c.height).Save(stageDir + "/" + r.secondReferencePicture, &error))
      outputs.Failed(stageDir + "/" + r.secondReferencePicture, error);
  }
  if (Interrupted()) return 1;

  std::vector<std::vector<CounterFrame>> pooled(programs.size());
  for (int run = 1; run <= runs; ++run)
    for (size_t i = 0; i < programs.size(); ++i)
      if (results[i].ok) MeasureOnce(programs[i], binDir, workDir, &results[i], &pooled[i]);
  if (Interrupted()) return 1;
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
  for (size_t f = 0; f < families.size() && !Interrupted(); ++f) {
    const std::string& name = families[f].first;
    scaling[f] = RunScaling(binDir, name, workDir + "/scaling-" + name + ".txt", kTimeLimitSeconds, scalingArgs,
                            commonEnv);
    const ScalingFamily& s = scaling[f];
    if (s.ok)
      std::printf("[%zu/%zu] scaling %-15s ok      %.1f us a frame + %.3f us a glyph\n", f + 1, families.size(),
                  name.c_str(), s.cpu.fixed, s.cpu.perGlyph);
    else if (!Interrupted())
      std::printf("[%zu/%zu] scaling %-15s FAILED  %s\n", f + 1, families.size(), name.c_str(), s.failure.c_str());
    std::fflush(stdout);
  }
  if (Interrupted()) return 1;
  work.Remove();

  // The sheet, the report and the page, staged like the pictures; then all of them moved into DIR.
  if (!outputs.AnyFailed() && !WriteSheet(stageDir, results, stageDir + "/sheet.png", &error))
    outputs.Failed(stageDir + "/sheet.png", error);
  if (!outputs.AnyFailed() && !WriteJson(stageDir + "/report.json", results, scaling, baselineKb, runs, &error))
    outputs.Failed(stageDir + "/report.json", error);
  // What the report says beyond the programs' own figures: the run's settings and, for the user's
  // text, what each family lacked and its clusters against the shaped reference.
  nlohmann::json report;
  if (!outputs.AnyFailed()) {
    if (!ReadReport(stageDir + "/report.json", &report, &error)) {
      outputs.Failed(stageDir + "/report.json", error);
    } else {
      report["settings"] = {{"dpi", options.dpi ? options.dpi : 96}, {"only", options.only}};
      if (options.Custom()) {
        report["customText"] = {{"lines", custom.lines},        {"face", custom.face},
                                {"fontFile", custom.fontFile.empty() ? nlohmann::json(nullptr)
                                                                     : nlohmann::json(fs::path(custom.fontFile).filename().string())},
                                {"sizePixels", custom.sizePixels}, {"emPixels", custom.EmPixels()},
                                {"weight", custom.weight},      {"italic", custom.italic},
                                {"reference", "shaped with HarfBuzz, rendered with FreeType"}};
        for (size_t i = 0; i < programs.size() && i < report["programs"].size(); ++i) {
          report["programs"][i]["characters"] = CharacterCoverage(programs[i].name, custom);
          report["programs"][i]["clusters"] = clusters[i];
        }
      }
      if (!tw::files::WriteWholeFile(stageDir + "/report.json",
                                     report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &error))
        outputs.Failed(stageDir + "/report.json", error);
      else if (!WriteCsv(report, stageDir + "/report.csv", &error))
        outputs.Failed(stageDir + "/report.csv", error);
    }
  }
  // WritePage says itself what it could not do.
  const bool paged = !outputs.AnyFailed() &&
                     WritePage(stageDir, stageDir + "/report.json", stageDir + "/index.html") == PageResult::Written;
  bool written = paged && !Interrupted();
  if (written && !outputs.Commit(&error)) {
    std::fprintf(stderr, "textways-gallery: %s\n", error.c_str());
    written = false;
  }
  if (outputs.AnyFailed()) std::fprintf(stderr, "textways-gallery: %s\n", outputs.FirstFailure().c_str());
  int changedCounters = 0;
  bool comparedNothing = false;
  if (!options.baseline.empty() && report.is_object()) {
    std::string lines;
    int compared = 0;
    changedCounters = CompareWithBaseline(report, oldReport, &lines, &compared);
    std::printf("against %s: %d programs and families compared, %d counters changed\n%s",
                tw::Quoted(options.baseline).c_str(), compared, changedCounters, lines.c_str());
    comparedNothing = compared == 0;
    if (comparedNothing)
      std::fprintf(stderr, "textways-gallery: nothing in this run is in the baseline %s\n",
                   tw::Quoted(options.baseline).c_str());
  }
  int failed = 0;
  for (const ProgramResult& r : results) failed += r.ok ? 0 : 1;
  int scalingFailed = 0;
  for (const ScalingFamily& s : scaling) scalingFailed += s.ok ? 0 : 1;
  if (scalingFailed) std::fprintf(stderr, "textways-gallery: %d scaling families failed\n", scalingFailed);
  if (!written && !Interrupted())
    std::fprintf(stderr, "textways-gallery: nothing in %s was changed\n", tw::Quoted(outDir).c_str());
  if (failed) {
    std::fprintf(stderr, "textways-gallery: %d of %zu programs failed:", failed, programs.size());
    for (const ProgramResult& r : results)
      if (!r.ok) std::fprintf(stderr, " %s", r.entry->name.c_str());
    std::fprintf(stderr, "\n");
  }
  if (written) std::printf("gallery: %s/index.html\n", outDir.c_str());
  return failed || scalingFailed || !written || changedCounters || comparedNothing ? 1 : 0;
}

}  // namespace
}  // namespace gallery

int main(int argc, char** argv) {
  // A full disk, the file-size limit or a closed pipe on stdout is a failed write, not the end.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  int code = 2;
  try {
    code = gallery::Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("textways-gallery: not enough memory; nothing in the output folder was changed\n", stderr);
    code = 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "textways-gallery: %s; nothing in the output folder was changed\n", tw::Quoted(e.what()).c_str());
    code = 2;
  }
  // Interrupted: everything made is removed; the process ends by the signal, as it would have.
  if (const int s = gallery::interruptedBy) {
    std::fprintf(stderr, "textways-gallery: interrupted by %s; nothing in the output folder was changed\n",
                 strsignal(s));
    std::signal(s, SIG_DFL);
    raise(s);
  }
  return code;
}
