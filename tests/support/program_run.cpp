/*
 * Runs a built program through tw::runner, or a bash script through its own fork and exec, and
 * gathers exit code, stderr and trace into plain structs. Traces, scripts and stderr files lie in
 * one temporary folder, made on first use, and serial counters in their names keep repeated runs
 * apart.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/runner/runner.h"

namespace tw::test {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

// The process's own folder under the system's temporary folder, removed with what it holds
// when the process exits (each test case runs in a process of its own).
class OwnTempDir {
 public:
  OwnTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "textways-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the folder's real name. When it
    // fails, the shared temporary folder is used instead, and made_ stays false so that the
    // destructor does not delete that.
    made_ = mkdtemp(pattern.data()) != nullptr;
    path_ = made_ ? pattern : std::filesystem::temp_directory_path().string();
  }
  ~OwnTempDir() {
    std::error_code ignored;
    if (made_) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool made_ = false;
};

const std::string& TempDir() {
  static const OwnTempDir dir;
  return dir.Path();
}

}  // namespace

std::string BinDir() { return TW_BIN_DIR; }

std::string TempPath(const std::string& fileName) { return TempDir() + "/" + fileName; }

int CountLines(const std::vector<std::string>& trace, const std::string& needle) {
  int n = 0;
  for (const std::string& line : trace)
    if (line.find(needle) != std::string::npos) ++n;
  return n;
}

RunResult RunProgram(const std::string& program, const std::string& script,
                     const std::vector<std::string>& env, const std::string& workDir) {
  static std::atomic<int> serial{0};
  // The process id keeps traces of parallel tests apart even when TempDir has fallen back to the
  // shared folder.
  const std::string tracePath =
      TempPath(program + "-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".trace");
  const tw::runner::RunOutcome run = tw::runner::RunHeadless(BinDir(), program, script, tracePath, {env, workDir});
  RunResult result;
  if (run.exited) result.exitCode = run.exitCode;
  result.errorText = run.started ? run.errorText : run.errorText + "\n";
  std::istringstream lines(ReadFile(tracePath));
  for (std::string line; std::getline(lines, line);) result.trace.push_back(line);
  return result;
}

ScriptOutcome RunBashScript(const std::string& name, const std::string& script, int timeoutSeconds, int stdoutFd,
                            int stderrFd) {
  static std::atomic<int> serial{0};
  const std::string path = TempPath(name + "-" + std::to_string(serial++) + ".sh");
  // The unnamed stream is closed at the end of this statement, so the script is fully on disk
  // before the fork.
  std::ofstream(path) << script << "\n";
  const std::string err = path + ".err";
  const std::string timeout = std::to_string(timeoutSeconds);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(stdoutFd >= 0 ? stdoutFd : open("/dev/null", O_WRONLY), 1);
    dup2(stderrFd >= 0 ? stderrFd : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    // An ignored SIGPIPE would survive exec; with the default action, a write to a closed pipe
    // ends the writer.
    signal(SIGPIPE, SIG_DFL);
    execl("/usr/bin/timeout", "timeout", timeout.c_str(), "bash", path.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the static destructors, which in this child would
    // remove the parent's temporary folder.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ScriptOutcome o;
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
  // With a stderrFd given, the child creates no .err file and this yields an empty string.
  o.errorText = ReadFile(err);
  return o;
}

}  // namespace tw::test
