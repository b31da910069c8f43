// Test support: runs one of the programs headless as its own process and reads what it left
// behind: the exit code, stderr, the trace and the PNG captures its script asked for.
#pragma once

#include <string>
#include <vector>

#include "display/png.h"

namespace tw::test {

using tw::display::Image;
using tw::display::ReadPng;

struct RunResult {
  int exitCode = -1;              // -1 when the process did not exit normally
  std::string errorText;          // what it wrote on stderr
  std::vector<std::string> trace; // the trace lines
};

// Runs build/bin/<program> headless with TEXTWAYS_SCRIPT=script and TEXTWAYS_TRACE set to a
// temporary file, plus `env` (NAME=VALUE entries; they override), with `workDir` (default
// build/bin) as the working directory.
RunResult RunProgram(const std::string& program, const std::string& script,
                     const std::vector<std::string>& env = {}, const std::string& workDir = "");

// A fresh path for `fileName` in this test process's temporary folder.
std::string TempPath(const std::string& fileName);

// Lines of `trace` containing `needle`.
int CountLines(const std::vector<std::string>& trace, const std::string& needle);

// The directory holding the built programs.
std::string BinDir();

// The bytes of the file at `path` ("" when it cannot be read).
std::string ReadFile(const std::string& path);

struct ScriptOutcome {
  int exitCode = -1;  // -1: ended by a signal
  int signal = 0;
  std::string errorText;  // its stderr, when that went to a file
  double seconds = 0;
};

// Runs the bash `script` from a temporary file named after `name`, with stdout on `stdoutFd`
// (-1: /dev/null) and stderr on `stderrFd` (-1: a file read back into errorText), for at most
// `timeoutSeconds`: a hang is a failure, not a stuck test.
ScriptOutcome RunBashScript(const std::string& name, const std::string& script, int timeoutSeconds,
                            int stdoutFd = -1, int stderrFd = -1);

}  // namespace tw::test
