// What a program's counters file (TEXTWAYS_COUNTERS) says about its frames: the CPU time of each,
// measured in the program with the trace off, and what the platform's counters grew by in it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gallery {

struct CounterFrame {
  long cpuMicroseconds = -1;
  std::map<std::string, double> counters;  // by the names the platform writes
};

// One frame for each "frame ..." line; other lines are ignored.
std::vector<CounterFrame> ReadCounterLog(const std::vector<std::string>& lines);

// The "key=value" words of `text` (numbers), in order; words without "=" are skipped. The counter
// log's frame lines and the scaling sweep's point lines are written this way.
std::vector<std::pair<std::string, double>> KeyValues(const std::string& text);

// Median and quartiles (linear between ranks) of the settled frames' CPU times.
struct CostSpread {
  bool valid = false;
  double median = 0, lowerQuartile = 0, upperQuartile = 0;
  size_t frames = 0;  // settled frames measured
};
CostSpread SettledCost(const std::vector<CounterFrame>& frames, size_t settle);

// The mean of each counter over the frames after the first `settle` (all of them if there are
// fewer); empty when there is no frame.
std::map<std::string, double> SettledCounters(const std::vector<CounterFrame>& frames, size_t settle);

// Quantile q in [0, 1] of sorted values, linear between neighbouring ranks.
double Quantile(const std::vector<double>& sorted, double q);

}  // namespace gallery
