/*
 * Runs the sweep program for one technique family and turns the point lines it prints into fitted
 * costs. RunScaling starts the process with its output going to a file, and hands that file's
 * lines to ReadScaling only after a run that ended with exit code 0. ReadScaling builds one
 * ScalingPoint per point line, then gives FitLine the glyph counts together with the CPU times,
 * and again with the values of each counter. A failed run still returns a family with its name and
 * description, with the reason in failure.
 */
#include "tools/gallery/scaling.h"

#include "tools/gallery/counter_log.h"
#include "tools/gallery/trace_stats.h"
#include "tools/runner/runner.h"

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

// Takes the weighted means of x and y first, then the slope from the deviations around them, so
// the line passes through the mean point. Fewer than two points, or lists of different lengths,
// return a fit whose valid is false.
LinearFit FitLine(const std::vector<double>& x, const std::vector<double>& y) {
  LinearFit fit;
  const size_t n = x.size();
  if (n < 2 || y.size() != n) return fit;
  // Relative errors when every value is positive (1/y^2 weights), so that the small counts, whose
  // cost is mostly the fixed part, weigh as much as the large ones; plain least squares otherwise.
  bool positive = true;
  for (double v : y) positive = positive && v > 0;
  std::vector<double> w(n, 1.0);
  // A miss of 1 on a value of 10 counts 1 / 100 = 0.01, the same as a miss of 10 on a value of
  // 100, 100 / 10000.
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
  // All x are equal here, so no slope exists; returning now avoids a division by zero.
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
    // Skips the six characters of "point ". A key not named below is kept as a counter, so a
    // counter added to the sweep needs no change here.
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
    // The first point decides which counters are fitted. One missing from a later point counts as
    // 0 there, which also switches that counter's fit to plain least squares.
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
  // Headless, as the programs run: no script, no trace; its output is the points.
  tw::runner::RunOptions options;
  options.args = {name};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.env = env;
  options.outPath = outPath;
  options.timeLimitSeconds = timeLimitSeconds;
  const tw::runner::RunOutcome run = tw::runner::RunHeadless(binDir, "textways-scaling", "", "", options);
  auto failed = [&](const std::string& why) {
    ScalingFamily family = ReadScaling(name, {});
    family.failure = why + (run.errorText.empty() ? "" : ": " + run.errorText);
    while (!family.failure.empty() && family.failure.back() == '\n') family.failure.pop_back();
    return family;
  };
  // The time limit is tested before the signal, so that a run killed for taking too long is not
  // reported as a crash.
  if (run.canceled) return failed("interrupted");
  if (!run.started) return failed("did not start");
  if (run.timedOut) return failed("did not end within " + std::to_string(timeLimitSeconds) + " s");
  if (run.signal != 0) return failed("crashed with signal " + std::to_string(run.signal));
  if (run.exitCode != 0) return failed("exit code " + std::to_string(run.exitCode));
  ScalingFamily family = ReadScaling(name, ReadLines(outPath));
  // Five is the number of glyph counts in kCounts of scaling_main.cpp; the two must change
  // together.
  family.ok = family.points.size() == 5 && family.cpu.valid;
  if (!family.ok) family.failure = "wrote " + std::to_string(family.points.size()) + " of 5 points";
  return family;
}

}  // namespace gallery
