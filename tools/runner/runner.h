// Runs one program headless as its own process, the way a user would start it from build/bin: the
// one runner of the gallery, the tests and the benchmarks.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace tw::runner {

struct RunOptions {
  std::vector<std::string> env;  // NAME=VALUE entries added last (they override)
  std::string workDir;           // the working directory; empty: the program's folder
  int timeLimitSeconds = 0;      // killed after this long; 0: no limit
  std::vector<std::string> args = {};  // the arguments after its name (WinMain gets them as its command line)
  std::string outPath = {};            // the file its standard output goes to; empty: discarded
};

struct RunOutcome {
  bool started = false;
  bool exited = false;    // false: killed by a signal or by the time limit
  int exitCode = -1;
  int signal = 0;
  bool timedOut = false;
  bool canceled = false;  // ended (or never started) because CancelRuns was called
  long peakMemoryKb = 0;  // the process's maximum resident set
  double cpuSeconds = 0;  // user + system
  std::string errorText;  // stderr, or why it did not start
};

// Runs `binDir`/`program` with TEXTWAYS_HOST=headless, the script and the trace path given (empty:
// no trace), in an environment without the caller's TEXTWAYS_* and display variables. The program
// leads a process group of its own: at the time limit the whole group is killed, so that nothing
// it started outlives it.
RunOutcome RunHeadless(const std::string& binDir, const std::string& program, const std::string& script,
                       const std::string& tracePath, const RunOptions& options = {});

// Attributes for posix_spawn of a child that leads a process group of its own, with every signal
// unblocked and at its default action (whatever the caller blocks or ignores). Destroy after use.
void InitChildAttributes(posix_spawnattr_t* attributes);

// Kills the process group that `leader` leads.
void KillGroup(pid_t leader);

// Ends the runs under way (their process groups are killed) and refuses new ones; for an
// interrupted caller. Safe to call from any thread.
void CancelRuns();
bool Canceled();

}  // namespace tw::runner
