/*
 * Turns counter log lines into frames and summarises them. ReadCounterLog splits each frame line
 * with KeyValues, and SettledCost and SettledCounters then skip the same number of warm-up frames
 * before taking quantiles or means.
 */
#include "tools/gallery/counter_log.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace gallery {

std::vector<std::pair<std::string, double>> KeyValues(const std::string& text) {
  std::vector<std::pair<std::string, double>> out;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) continue;
    // Splits at the first equals sign. A value that is empty or not a number becomes 0, and
    // repeated keys are all kept.
    out.emplace_back(word.substr(0, eq), std::strtod(word.c_str() + eq + 1, nullptr));
  }
  return out;
}

std::vector<CounterFrame> ReadCounterLog(const std::vector<std::string>& lines) {
  std::vector<CounterFrame> frames;
  for (const std::string& line : lines) {
    if (line.rfind("frame ", 0) != 0) continue;
    CounterFrame frame;
    // The 6 skips "frame ", and a bare frame number after it has no equals sign, so KeyValues
    // drops it.
    for (const auto& [key, value] : KeyValues(line.substr(6))) {
      if (key == "cpu-us") frame.cpuMicroseconds = static_cast<long>(value);
      else frame.counters[key] = value;
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  // For 10, 20, 30, 40 and q = 0.25 the position is 0.75, which gives 10 + 0.75 * 10 = 17.5.
  const double at = q * static_cast<double>(sorted.size() - 1);
  const size_t below = static_cast<size_t>(at);
  // At q = 1 the position is the last rank, which has no neighbour above to read.
  if (below + 1 >= sorted.size()) return sorted.back();
  return sorted[below] + (at - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

namespace {
// With settle 5, eight frames start at index 5, but five frames start at 0.
size_t FirstSettled(size_t frames, size_t settle) { return frames > settle ? settle : 0; }
}  // namespace

// Frames without a CPU time keep -1 and are left out, so the result's frame count can be below the
// number of settled frames.
CostSpread SettledCost(const std::vector<CounterFrame>& frames, size_t settle) {
  std::vector<double> costs;
  for (size_t i = FirstSettled(frames.size(), settle); i < frames.size(); ++i)
    if (frames[i].cpuMicroseconds >= 0) costs.push_back(static_cast<double>(frames[i].cpuMicroseconds));
  CostSpread spread;
  if (costs.empty()) return spread;
  std::sort(costs.begin(), costs.end());
  spread.valid = true;
  spread.frames = costs.size();
  spread.median = Quantile(costs, 0.5);
  spread.lowerQuartile = Quantile(costs, 0.25);
  spread.upperQuartile = Quantile(costs, 0.75);
  return spread;
}

std::map<std::string, double> SettledCounters(const std::vector<CounterFrame>& frames, size_t settle) {
  std::map<std::string, double> mean;
  const size_t first = FirstSettled(frames.size(), settle);
  if (first >= frames.size()) return mean;
  for (size_t i = first; i < frames.size(); ++i)
    for (const auto& [key, value] : frames[i].counters) mean[key] += value;
  // Divides by all settled frames, so a counter missing from a frame counts as 0 there: 6 in one
  // of three frames averages 2.
  for (auto& [key, value] : mean) value /= static_cast<double>(frames.size() - first);
  return mean;
}

}  // namespace gallery
