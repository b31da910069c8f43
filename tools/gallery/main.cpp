// textways-gallery [--out DIR] [--only NAMES] [--dpi N] [--baseline OLD/report.json]
//                  [--text STRING | --text-file FILE [--font NAME] [--font-file PATH] [--size PX]
//                   [--weight W] [--italic]]
// runs the sixteen programs headless (or, given a text, the six technique families on it), each
// with a script that lets its frames settle, and writes their windows, a sheet of all of them,
// index.html, report.json and report.csv. A bad option, text or font is a message and exit 2.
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
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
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
#include "tools/gallery/trace_stats.h"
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
// makes fifty and more settled frames in each; seven runs of each program, one program at a
// time and round after round, so that a disturbance of the machine falls on one run of a few.
constexpr int kMeasureRounds = 50;
constexpr int kMeasureRuns = 7;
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
  r.run = RunHeadless(binDir, Executable(p), Script(p, workDir), tracePath,
                      {.env = WithCommon({}), .timeLimitSeconds = kTimeLimitSeconds, .args = p.args});
  r.failure = Describe(r.run);
  std::vector<std::string> lines = ReadLines(tracePath);
  r.trace = ReadTrace(lines);
  r.callsPerFrame = CallsPerFrame(r.trace.frames, kSettleFrames);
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
               "usage: textways-gallery [--out DIR] [--only NAMES] [--dpi N] [--baseline OLD/report.json]\n"
               "                        [--text STRING | --text-file FILE] [--font NAME] [--font-file PATH]\n"
               "                        [--size PX] [--weight W] [--italic]\n",
               error.c_str());
  return 2;
}

// Writes the text as the family programs read it: UTF-8 lines, LF.
bool WriteText(const std::string& path, const CustomText& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = true;
  for (const std::string& line : text.lines)
    ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF && ok;
  return std::fclose(f) == 0 && ok;
}

}  // namespace
}  // namespace gallery

int main(int argc, char** argv) {
  using namespace gallery;
  GalleryOptions options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) return Usage(error);
  nlohmann::json baseline;
  if (!options.baseline.empty() && !ReadReport(options.baseline, &baseline, &error)) {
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
  // The entries run: the sixteen programs, or the families on the user's text; those --only names.
  const std::string textPath = workDir + "/text.txt";
  if (options.Custom() && !WriteText(textPath, custom)) {
    std::fprintf(stderr, "textways-gallery: cannot write %s\n", textPath.c_str());
    fs::remove_all(workDir, ec);
    return 1;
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

  // The text against its FreeType reference (the font engine is used from this thread only).
  tw::text::FontSource::Instance().AddPrivateFont(binDir + "/2002.ttf");
  if (!custom.fontFile.empty()) tw::text::FontSource::Instance().AddPrivateFont(custom.fontFile);
  std::vector<nlohmann::json> clusters(programs.size(), nlohmann::json::array());
  for (size_t i = 0; i < programs.size(); ++i) {
    ProgramResult& r = results[i];
    // A program that asks for points draws its text larger at a higher DPI.
    TextSpec scaled = programs[i].text;
    if (scaled.dpiScaled && options.dpi) scaled.height = (scaled.height * options.dpi + (scaled.height < 0 ? -48 : 48)) / 96;
    const TextSpec* spec = scaled.lines.empty() ? nullptr : &scaled;
    Picture window;
    if (!r.ok || !Picture::Load(outDir + "/" + r.picture, &window)) continue;
    if (!spec) {
      r.quality.note = "no text to compare";
      continue;
    }
    if (options.Custom()) {
      ShapedQuality shaped = MeasureShaped(window, *spec);
      r.quality = std::move(shaped.quality);
      clusters[i] = std::move(shaped.clusters);
    } else {
      r.quality = MeasureText(window, *spec);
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
      window.Crop(x0, y0, x1 - x0, y1 - y0).Save(outDir + "/" + r.cropPicture);
    }
    // Beside the program's own crop, over the same box and at the same scale.
    const Box& c = r.textBox;
    r.referencePicture = programs[i].name + "-reference.png";
    r.quality.reference.Crop(c.x, c.y, c.width, c.height).Save(outDir + "/" + r.referencePicture);
  }

  std::vector<std::vector<CounterFrame>> pooled(programs.size());
  for (int run = 1; run <= kMeasureRuns; ++run)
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
    scaling[f] = RunScaling(binDir, name, workDir + "/scaling-" + name + ".txt", kTimeLimitSeconds, scalingArgs,
                            commonEnv);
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
  written = WriteJson(outDir + "/report.json", results, scaling) && written;
  // What the report says beyond the programs' own figures: the run's settings and, for the user's
  // text, what each family lacked and its clusters against the shaped reference.
  nlohmann::json report;
  if (written && ReadReport(outDir + "/report.json", &report, &error)) {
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
    std::ofstream out(outDir + "/report.json", std::ios::binary);
    out << report.dump(2) << "\n";
    out.close();
    written = static_cast<bool>(out);
    written = WriteCsv(report, outDir + "/report.csv") && written;
  } else {
    written = false;
  }
  written = WritePage(outDir, outDir + "/report.json", outDir + "/index.html") && written;
  int changedCounters = 0;
  bool comparedNothing = false;
  if (!options.baseline.empty() && report.is_object()) {
    std::string lines;
    int compared = 0;
    changedCounters = CompareWithBaseline(report, baseline, &lines, &compared);
    std::printf("against %s: %d programs and families compared, %d counters changed\n%s", options.baseline.c_str(),
                compared, changedCounters, lines.c_str());
    comparedNothing = compared == 0;
    if (comparedNothing)
      std::fprintf(stderr, "textways-gallery: nothing in this run is in the baseline %s\n", options.baseline.c_str());
  }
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
  return failed || scalingFailed || !written || changedCounters || comparedNothing ? 1 : 0;
}
