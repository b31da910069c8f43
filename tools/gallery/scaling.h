// The scaling sweep, gallery side: runs textways-scaling for each technique family, reads the
// cost it measured for each number of glyphs, and fits a fixed cost per frame plus a cost per glyph.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace gallery {

struct ScalingPoint {
  int glyphs = 0;
  double cpuMicroseconds = 0, lowerQuartile = 0, upperQuartile = 0;  // per frame
  std::map<std::string, double> counters;                            // per frame
};

// y = fixed + perGlyph * glyphs, least squares on relative errors when every y is positive.
struct LinearFit {
  bool valid = false;
  double fixed = 0, perGlyph = 0;
};
LinearFit FitLine(const std::vector<double>& x, const std::vector<double>& y);

struct ScalingFamily {
  std::string name;         // as textways-scaling names it
  std::string description;  // one sentence
  bool ok = false;
  std::string failure;
  std::vector<ScalingPoint> points;
  LinearFit cpu;                               // of cpuMicroseconds
  std::map<std::string, LinearFit> counters;   // of each counter
};

// The families textways-scaling draws, in report order, with their descriptions.
const std::vector<std::pair<std::string, std::string>>& ScalingFamilies();

// Reads textways-scaling's output ("point glyphs=N cpu-us=... name=value ..." lines) and fits it.
ScalingFamily ReadScaling(const std::string& name, const std::vector<std::string>& lines);

// Runs `binDir`/textways-scaling for one family, its output into `outPath`, with `args` after the
// family's name and the NAME=VALUE entries of `env` added; fails it after `timeLimitSeconds`.
ScalingFamily RunScaling(const std::string& binDir, const std::string& name, const std::string& outPath,
                         int timeLimitSeconds, const std::vector<std::string>& args = {},
                         const std::vector<std::string>& env = {});

}  // namespace gallery
