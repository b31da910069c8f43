#include "tools/gallery/scaling.h"

#include "tools/gallery/counter_log.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tools/gallery/trace_stats.h"
#include "tools/runner/runner.h"

extern char** environ;

namespace gallery {

const std::vector<std::pair<std::string, std::string>>& ScalingFamilies() {
  static const std::vector<std::pair<std::string, std::string>> families = {
      {"gdi-window", "GDI text straight into the window's DC."},
      {"dib-quad", "GDI text into a DIB, through the colour key into a texture, drawn as one quad."},
      {"dib-glyph-quads", "The same texture, one quad per glyph cut from it, 20 quads a draw."},
      {"atlas", "The glyph atlas: printable ASCII rasterised once, batches of textured triangles."},
      {"fontobj", "The D3DX font object, each line its own DrawText."},
      {"fontobj-sprite", "The D3DX font object drawing every line through one sprite batch."},
  };
  return families;
}

LinearFit FitLine(const std::vector<double>& x, const std::vector<double>& y) {
  LinearFit fit;
  const size_t n = x.size();
  if (n < 2 || y.size() != n) return fit;
  // Relative errors when every value is positive (1/y^2 weights), so that the small counts, whose
  // cost is mostly the fixed part, weigh as much as the large ones; plain least squares otherwise.
  bool positive = true;
  for (double v : y) positive = positive && v > 0;
  std::vector<double> w(n, 1.0);
  if (positive)
    for (size_t i = 0; i < n; ++i) w[i] = 1.0 / (y[i] * y[i]);
  double sw = 0, sx = 0, sy = 0;
  for (size_t i = 0; i < n; ++i) {
    sw += w[i];
    sx += w[i] * x[i];
    sy += w[i] * y[i];
  }
  const double mx = sx / sw, my = sy / sw;
  double sxx = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i) {
    sxx += w[i] * (x[i] - mx) * (x[i] - mx);
    sxy += w[i] * (x[i] - mx) * (y[i] - my);
  }
  if (sxx == 0) return fit;
  fit.valid = true;
  fit.perGlyph = sxy / sxx;
  fit.fixed = my - fit.perGlyph * mx;
  return fit;
}

ScalingFamily ReadScaling(const std::string& name, const std::vector<std::string>& lines) {
  ScalingFamily family;
  family.name = name;
  for (const auto& [known, description] : ScalingFamilies())
    if (known == name) family.description = description;
  for (const std::string& line : lines) {
    if (line.rfind("point ", 0) != 0) continue;
    ScalingPoint point;
    for (const auto& [key, value] : KeyValues(line.substr(6))) {
      if (key == "glyphs") point.glyphs = int(value);
      else if (key == "cpu-us") point.cpuMicroseconds = value;
      else if (key == "cpu-us-q1") point.lowerQuartile = value;
      else if (key == "cpu-us-q3") point.upperQuartile = value;
      else point.counters[key] = value;
    }
    family.points.push_back(std::move(point));
  }
  std::vector<double> glyphs, cpu;
  for (const ScalingPoint& p : family.points) {
    glyphs.push_back(p.glyphs);
    cpu.push_back(p.cpuMicroseconds);
  }
  family.cpu = FitLine(glyphs, cpu);
  if (!family.points.empty()) {
    for (const auto& [key, unused] : family.points.front().counters) {
      std::vector<double> values;
      for (const ScalingPoint& p : family.points) {
        auto it = p.counters.find(key);
        values.push_back(it == p.counters.end() ? 0 : it->second);
      }
      family.counters[key] = FitLine(glyphs, values);
    }
  }
  return family;
}

ScalingFamily RunScaling(const std::string& binDir, const std::string& name, const std::string& outPath,
                         int timeLimitSeconds, const std::vector<std::string>& args,
                         const std::vector<std::string>& env) {
  const std::string exe = binDir + "/textways-scaling";
  const std::string errPath = outPath + ".stderr";
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("TEXTWAYS_", 0) != 0) entries.push_back(*e);
  entries.insert(entries.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = {name};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  posix_spawnattr_t attributes;
  tw::runner::InitChildAttributes(&attributes);
  const int rc = tw::runner::Canceled() ? ECANCELED
                                        : posix_spawn(&pid, exe.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  auto failed = [&](const std::string& why) {
    ScalingFamily family = ReadScaling(name, {});
    std::ifstream err(errPath);
    std::stringstream text;
    text << err.rdbuf();
    family.failure = why + (text.str().empty() ? "" : ": " + text.str());
    while (!family.failure.empty() && family.failure.back() == '\n') family.failure.pop_back();
    return family;
  };
  if (rc != 0) return failed(rc == ECANCELED ? "interrupted" : "did not start");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (tw::runner::Canceled() || std::chrono::steady_clock::now() > deadline) {
      tw::runner::KillGroup(pid);
      waitpid(pid, &status, 0);
      if (tw::runner::Canceled()) return failed("interrupted");
      return failed("did not end within " + std::to_string(timeLimitSeconds) + " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFSIGNALED(status)) return failed("crashed with signal " + std::to_string(WTERMSIG(status)));
  if (WEXITSTATUS(status) != 0) return failed("exit code " + std::to_string(WEXITSTATUS(status)));
  ScalingFamily family = ReadScaling(name, ReadLines(outPath));
  family.ok = family.points.size() == 5 && family.cpu.valid;
  if (!family.ok) family.failure = "wrote " + std::to_string(family.points.size()) + " of 5 points";
  return family;
}

}  // namespace gallery
