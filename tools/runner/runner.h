// Runs one program headless as its own process, the way a user would start it from build/bin: the
// one runner of the gallery, the tests and the benchmarks.
#pragma once

#include <string>
#include <vector>

namespace tw::runner {

struct RunOptions {
  std::vector<std::string> env;  // NAME=VALUE entries added last (they override)
  std::string workDir;           // the working directory; empty: the program's folder
  int timeLimitSeconds = 0;      // killed after this long; 0: no limit
  std::vector<std::string> args; // the program's arguments (its WinMain gets them as its command line)
};

struct RunOutcome {
  bool started = false;
  bool exited = false;    // false: killed by a signal or by the time limit
  int exitCode = -1;
  int signal = 0;
  bool timedOut = false;
  long peakMemoryKb = 0;  // the process's maximum resident set
  double cpuSeconds = 0;  // user + system
  std::string errorText;  // stderr, or why it did not start
};

// Runs `binDir`/`program` with TEXTWAYS_HOST=headless, the script and the trace path given (empty:
// no trace), in an environment without the caller's TEXTWAYS_* and display variables.
RunOutcome RunHeadless(const std::string& binDir, const std::string& program, const std::string& script,
                       const std::string& tracePath, const RunOptions& options = {});

}  // namespace tw::runner
