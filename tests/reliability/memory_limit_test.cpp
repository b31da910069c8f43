// Memory that runs out is a failure the platform reports, never a crash: the programs run with their
// address space limited (RLIMIT_AS in the child) across the range where the screen, the fonts and the
// frames in turn run out of it. A program either runs and ends with exit code 0 (a call that could not
// have its memory failed as the platform reports it), or could not start at all and ends with exit
// code 2 and one line saying what it lacked.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/reliability/program_list.h"
#include "tests/support/program_run.h"
#include "tests/support/sanitizers.h"

namespace tw::test {

namespace {

struct LimitedRun {
  int exitCode = -1;    // -1 when the process did not exit normally
  int signal = 0;       // the signal that ended it, if one did
  std::string errorText;
};

// Runs a program headless with its address space limited to `limitBytes` (RLIMIT_AS in the child).
LimitedRun RunLimited(const std::string& program, const std::string& script, rlim_t limitBytes) {
  const std::string err = tw::test::TempPath(program + "-limited.stderr");
  const std::string exe = tw::test::BinDir() + "/" + program;
  pid_t pid = fork();
  if (pid == 0) {
    rlimit limit{limitBytes, limitBytes};
    setrlimit(RLIMIT_AS, &limit);
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    FILE* e = std::freopen(err.c_str(), "w", stderr);
    (void)e;
    std::string s = "TEXTWAYS_SCRIPT=" + script;
    char* envp[] = {const_cast<char*>("TEXTWAYS_HOST=headless"), s.data(), nullptr};
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    if (chdir(tw::test::BinDir().c_str()) == 0) execve(exe.c_str(), argv, envp);
    _exit(126);
  }
  LimitedRun r;
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  FILE* in = std::fopen(err.c_str(), "r");
  if (in) {
    char buffer[4096];
    size_t n = std::fread(buffer, 1, sizeof buffer, in);
    r.errorText.assign(buffer, n);
    std::fclose(in);
  }
  return r;
}

// What stops a process before WinMain when it cannot have the memory to start.
bool IsStartRefusal(const std::string& text) {
  for (const char* line : {"textways: not enough memory for the 1280x1024 screen\n",
                           "textways: not enough memory for the fonts\n", "textways: not enough memory to read the settings\n"})
    if (text == line) return true;
  return text.rfind("textways: no fonts: ", 0) == 0 && text.find('\n') == text.size() - 1;
}

// Limits every 2 MB from below what the screen needs to well above what a program needs to start; in
// between, the font configuration, the default face, the fallback face and the frames' own memory run
// out in turn.
constexpr rlim_t kLimitsKb[] = {60000, 62000, 64000, 66000, 68000, 70000, 72000, 74000, 76000, 78000, 80000, 82000};
constexpr rlim_t kEnoughToStartKb = 80000;

TEST(MemoryLimit, EveryProgramEndsCleanlyOrIsRefusedAtStart) {
  if (kAddressSanitizer) GTEST_SKIP() << kAddressSpaceLimitSkip;
  const std::string script = "wait 50; move 60 60; wait 50; move 61 61; key Space; wait 50; key F1; wait 50";
  for (const std::string& program : tw::test::AllPrograms()) {
    for (rlim_t kb : kLimitsKb) {
      SCOPED_TRACE(program + " under " + std::to_string(kb) + " KB");
      LimitedRun r = RunLimited(program, script, kb * 1024);
      EXPECT_EQ(r.signal, 0) << r.errorText;
      if (kb >= kEnoughToStartKb) {
        EXPECT_EQ(r.exitCode, 0) << r.errorText;
      } else {
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 2) << "exit " << r.exitCode << "\n" << r.errorText;
      }
      if (r.exitCode == 0) {
        EXPECT_EQ(r.errorText, "");
      } else if (r.exitCode == 2) {
        EXPECT_TRUE(IsStartRefusal(r.errorText)) << r.errorText;
      }
    }
  }
}

// The largest script the format allows (a repeat of a million commands) runs within 200 MB of
// address space; one too large for the memory there is stops before WinMain with exit code 2.
TEST(MemoryLimit, TheLargestScriptRunsAndOneTooLargeIsRefused) {
  if (kAddressSanitizer) GTEST_SKIP() << kAddressSpaceLimitSkip;
  const std::string largest = "repeat 1000000\nmove 1 1\nend";
  LimitedRun fits = RunLimited("gdi_text_basic", largest, rlim_t{200000} * 1024);
  EXPECT_EQ(fits.exitCode, 0) << fits.errorText;
  LimitedRun refused = RunLimited("gdi_text_basic", largest, rlim_t{100000} * 1024);
  EXPECT_EQ(refused.exitCode, 2) << refused.errorText;
  EXPECT_EQ(refused.errorText, "textways: TEXTWAYS_SCRIPT: the script is too large for the memory there is\n");
}

}  // namespace

}  // namespace tw::test
