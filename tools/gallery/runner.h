// Runs one program headless as its own process, the way a user would start it from build/bin.
#pragma once

#include <string>
#include <vector>

namespace gallery {

struct RunOutcome {
  bool started = false;
  bool exited = false;    // false: killed by a signal or by the time limit
  int exitCode = -1;
  int signal = 0;
  bool timedOut = false;
  long peakMemoryKb = 0;  // the process's maximum resident set
  double cpuSeconds = 0;  // user + system
  std::string errorText;  // stderr
};

// Runs `binDir`/`program` with `binDir` as working directory, TEXTWAYS_HOST=headless, the script
// and the trace path given (none: no trace), and the NAME=VALUE `settings`; kills it after
// `timeLimitSeconds`.
RunOutcome RunHeadless(const std::string& binDir, const std::string& program, const std::string& script,
                       const std::string& tracePath, int timeLimitSeconds,
                       const std::vector<std::string>& settings = {});

}  // namespace gallery
