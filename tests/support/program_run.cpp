#include "tests/support/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tw::test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string& TempDir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "textways-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return std::string(made ? made : "/tmp");
  }();
  return dir;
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
  const std::string tag = program + "-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  const std::string tracePath = TempPath(tag + ".trace");
  const std::string errPath = TempPath(tag + ".stderr");

  // The environment: ours without TEXTWAYS_* and display variables, then the run's own.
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
  entries.push_back("TEXTWAYS_TRACE=" + tracePath);
  for (const std::string& extra : env) {
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(entries, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    entries.push_back(extra);
  }
  std::vector<char*> envp;
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string dir = workDir.empty() ? BinDir() : workDir;
  const std::string exe = BinDir() + "/" + program;
  std::vector<char*> argv{const_cast<char*>(exe.c_str()), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

  RunResult result;
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  } else {
    result.errorText = "cannot start " + exe + "\n";
  }
  posix_spawn_file_actions_destroy(&actions);

  result.errorText += ReadFile(errPath);
  std::istringstream lines(ReadFile(tracePath));
  for (std::string line; std::getline(lines, line);) result.trace.push_back(line);
  return result;
}

}  // namespace tw::test
