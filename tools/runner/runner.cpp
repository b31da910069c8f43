/*
 * Runs one program as a child process and reports how it ended, what it used and what it wrote to
 * stderr. RunHeadless builds the environment and arguments, spawns the child as leader of its own
 * process group, then polls its memory, its end and the time limit every two milliseconds.
 * CancelRuns sets a flag shared by all runs in this process: each polling loop sees it and kills
 * its own group. Nothing here resets the flag, so later runs are refused as well.
 */
#include "tools/runner/runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tw::runner {
namespace {

// Atomic because one thread may set it while others poll it.
std::atomic<bool> canceled{false};

std::string NameLine(const std::string& statusPath) {
  std::ifstream status(statusPath);
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Name:", 0) == 0) return line;
  return "";
}

// VmHWM of a running child once it runs its own image (0 before its exec, or when it has gone).
long HighWaterKb(const std::string& statusPath) {
  // Until its exec the child bears this process's name, so an equal Name line means that the
  // figure is not yet the program's own. Read once, at the first call.
  static const std::string ownName = NameLine("/proc/self/status");
  std::ifstream status(statusPath);
  std::string line;
  bool execed = false;
  long hwm = 0;
  while (std::getline(status, line)) {
    if (line.rfind("Name:", 0) == 0) execed = line != ownName;
    // The 6 skips "VmHWM:"; atol passes the blanks and stops before the unit.
    if (line.rfind("VmHWM:", 0) == 0) hwm = std::atol(line.c_str() + 6);
  }
  return execed ? hwm : 0;
}

}  // namespace

void InitChildAttributes(posix_spawnattr_t* attributes) {
  posix_spawnattr_init(attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(attributes, &none);
  posix_spawnattr_setsigdefault(attributes, &all);
  // Group 0 makes the child's own pid the group's id, which is what KillGroup relies on.
  posix_spawnattr_setpgroup(attributes, 0);
  // The settings above take effect only through these flags.
  posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

void KillGroup(pid_t leader) {
  // A negative pid addresses a group. Zero must be kept out, as kill(0) would hit the caller's own
  // group.
  if (leader > 0) kill(-leader, SIGKILL);
}

void CancelRuns() { canceled = true; }
bool Canceled() { return canceled; }

RunOutcome RunHeadless(const std::string& binDir, const std::string& program, const std::string& script,
                       const std::string& tracePath, const RunOptions& options) {
  RunOutcome outcome;
  if (Canceled()) {
    outcome.canceled = true;
    outcome.errorText = "canceled";
    return outcome;
  }
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (entry.rfind("TEXTWAYS_", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
        entry.rfind("WAYLAND_DISPLAY=", 0) == 0)
      continue;
    entries.push_back(entry);
  }
  entries.push_back("TEXTWAYS_HOST=headless");
  entries.push_back("TEXTWAYS_SCRIPT=" + script);
  if (!tracePath.empty()) entries.push_back("TEXTWAYS_TRACE=" + tracePath);
  for (const std::string& extra : options.env) {
    // The '=' is part of the compared name, so PATH= does not remove PATHEXT=.
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(entries, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    entries.push_back(extra);
  }
  std::vector<char*> envp;
  // The pointers lead into `entries`, which must not change from here until the spawn.
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::error_code noTemp;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(noTemp);
  if (noTemp) {
    outcome.errorText = "no temporary folder for the stderr of " + program + ": " + noTemp.message();
    return outcome;
  }
  std::string errPath = (temp / "textways-run-XXXXXX").string();
  // mkostemp writes the final name into `errPath`. O_CLOEXEC keeps the descriptor out of children
  // that other threads start; the copy made as descriptor 2 below does survive the exec.
  const int errFile = mkostemp(errPath.data(), O_CLOEXEC);
  if (errFile < 0) {
    outcome.errorText = "cannot make a file for the stderr of " + program + " in " + temp.string() + ": " +
                        std::strerror(errno);
    return outcome;
  }
  const std::string exe = binDir + "/" + program;
  const std::string& dir = options.workDir.empty() ? binDir : options.workDir;
  std::vector<std::string> args = options.args;
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (options.outPath.empty())
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 1, options.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, errFile, 2);
  // The actions run in the order they are added, so a relative `outPath` is opened from the
  // caller's directory, before this change.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  posix_spawnattr_t attributes;
  InitChildAttributes(&attributes);
  int rc = posix_spawn(&pid, exe.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copy by now; the text is read back later through the path.
  close(errFile);
  if (rc != 0) {
    unlink(errPath.c_str());
    outcome.errorText = "cannot start " + exe;
    return outcome;
  }
  outcome.started = true;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeLimitSeconds);
  int status = 0;
  rusage usage{};
  // The peak is the program's own high-water mark, read while it runs: the resource usage that
  // wait4 reports would also count the memory of this process, which the child shared until exec.
  long peakKb = 0;
  const std::string statusPath = "/proc/" + std::to_string(pid) + "/status";
  for (;;) {
    // Read before wait4, because the /proc entry goes once the child is reaped. The maximum keeps
    // the peak when a later reading gives 0.
    peakKb = std::max(peakKb, HighWaterKb(statusPath));
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    // Without a limit the deadline has already passed at the start, hence the test for a limit
    // above 0.
    const bool late = options.timeLimitSeconds > 0 && std::chrono::steady_clock::now() > deadline;
    if (late || Canceled()) {
      // The leader is not yet reaped, so its pid cannot have passed to another process.
      KillGroup(pid);
      // Blocks until the killed child is reaped, which leaves no zombie and fills in `status` and
      // `usage`.
      wait4(pid, &status, 0, &usage);
      // When both hold, the time limit is reported and not the cancel.
      outcome.timedOut = late;
      outcome.canceled = !late;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A program that ended by itself just before the kill still counts as timed out or canceled.
  outcome.exited = WIFEXITED(status) && !outcome.timedOut && !outcome.canceled;
  if (outcome.exited) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.peakMemoryKb = peakKb;
  // User and system time are added up: 1 s 250000 us and 0 s 500000 us give 1.75.
  outcome.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
                       usage.ru_stime.tv_usec * 1e-6;
  std::ifstream err(errPath);
  std::stringstream text;
  text << err.rdbuf();
  outcome.errorText = text.str();
  unlink(errPath.c_str());
  return outcome;
}

}  // namespace tw::runner
