#include "tests/support/program_run.h"

#include <unistd.h>

#include <atomic>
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

}  // namespace tw::test
