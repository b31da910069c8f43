// Where a program writes (its trace, its frame log, its captures) may be hostile or unlucky: a pipe
// whose reader has gone, a FIFO nobody reads, the file-size limit, a full disk, a read-only file,
// a path full of escape bytes. No signal ends the program: a write that fails ends the run with
// exit 3 and one line naming the file and the system's reason, a file it cannot open at the start
// with exit 2 at once; a capture is whole or the previous file stays; messages quote what they name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/program_list.h"
#include "tests/support/program_run.h"
#include "tests/support/tmpfs.h"
#include "tools/runner/runner.h"

namespace tw::test {

namespace fs = std::filesystem;

namespace {

using Outcome = ScriptOutcome;

// Runs the bash `script` from the programs' folder with stdout and stderr on the descriptors given
// (-1: /dev/null and a file that is read back), within 60 s.
Outcome RunScript(const std::string& script, int stdoutFd = -1, int stderrFd = -1) {
  return RunBashScript("hostile-output", "cd " + BinDir() + "\n" + script, 60, stdoutFd, stderrFd);
}

// A program run headless with `settings` (NAME=value words) and `script`; `tail` follows the command
// (a pipe, a redirection) and the exit code is the program's.
std::string Program(const std::string& name, const std::string& settings, const std::string& script,
                    const std::string& tail = "") {
  return "env -u DISPLAY -u WAYLAND_DISPLAY TEXTWAYS_HOST=headless TEXTWAYS_SCRIPT='" + script + "' " + settings + " ./" +
         name + " " + tail + "; exit ${PIPESTATUS[0]}";
}

int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// The names in `dir` other than `keep`: what a failed write left behind.
std::vector<std::string> Others(const fs::path& dir, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != keep) names.push_back(e.path().filename().string());
  return names;
}

constexpr const char* kFrames = "wait 100; repeat 2000; move 100 100; wait 50; end";  // half a megabyte of log

TEST(HostileOutput, AFailedWriteIsAnExitCodeAndOneLineNeverASignal) {
  const fs::path dir = TempPath("outputs");
  fs::create_directories(dir);
  const std::string fifo = (dir / "fifo").string();
  mkfifo(fifo.c_str(), 0644);
  const std::string capture = (dir / "previous" / "shot.png").string();
  Tmpfs disk;
  std::string noMount;
  const fs::path small = dir / "small";
  const bool mounted = disk.Mount(small, 64, &noMount);
  struct Case {
    const char* what;
    std::string command;
    int exitCode;
    std::string message;  // the line on stderr, after "textways: "
    std::function<void()> before;
    bool keepsCapture = false;  // `capture` (or the one on the small disk) must be left as it was
  };
  const std::string escapes = "/nonexistent/\x1b]0;owned\x07";  // a terminal title, then a bell
  const std::string onDisk = (small / "shot.png").string();
  Case cases[] = {
      {"closed pipe, the trace", Program("gdi_text_font", "TEXTWAYS_TRACE=/dev/stdout", kFrames, "| head -c 1 > /dev/null"), 3,
       "TEXTWAYS_TRACE: cannot write '/dev/stdout': Broken pipe"},
      {"closed pipe, the frame log",
       Program("quad_indexed_basic", "TEXTWAYS_COUNTERS=/dev/stdout", kFrames, "| head -c 1 > /dev/null"), 3,
       "TEXTWAYS_COUNTERS: cannot write '/dev/stdout': Broken pipe"},
      {"FIFO with no reader, the trace", Program("gdi_text_font", "TEXTWAYS_TRACE=" + fifo, "wait 20"), 2,
       "TEXTWAYS_TRACE: cannot open '" + fifo + "' for writing: no process reads it (a FIFO with no reader)"},
      {"FIFO with no reader, the frame log", Program("gdi_text_font", "TEXTWAYS_COUNTERS=" + fifo, "wait 20"), 2,
       "TEXTWAYS_COUNTERS: cannot open '" + fifo + "' for writing: no process reads it (a FIFO with no reader)"},
      {"FIFO with no reader, a capture", Program("gdi_text_font", "", "wait 20; capture " + fifo), 3,
       "script line 1: capture '" + fifo + "': cannot open for writing: no process reads it (a FIFO with no reader)"},
      {"file-size limit, a capture", "ulimit -f 1; " + Program("gdi_text_font", "", "wait 20; capture " + capture), 3,
       "script line 1: capture '" + capture + "': cannot write: File too large", {}, true},
      {"file-size limit, the trace", "ulimit -f 8; " + Program("gdi_text_font", "TEXTWAYS_TRACE=" + (dir / "t.trace").string(), kFrames),
       3, "TEXTWAYS_TRACE: cannot write '" + (dir / "t.trace").string() + "': File too large"},
      {"full disk, a capture", Program("gdi_text_font", "", "wait 20; capture " + onDisk), 3,
       "script line 1: capture '" + onDisk + "': cannot write: No space left on device",
       [&] {
         std::ofstream(onDisk) << "the previous capture";
         const int fd = open((small / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         std::vector<char> block(4096, 'x');
         while (write(fd, block.data(), block.size()) > 0) {
         }
         close(fd);
       },
       true},
      {"read-only capture", Program("gdi_text_font", "", "wait 20; capture " + capture), 3,
       "script line 1: capture '" + capture + "': cannot open for writing: Permission denied",
       [&] { chmod(capture.c_str(), 0444); }, true},
      {"a name full of escape bytes",
       Program("gdi_text_font", "TEXTWAYS_TRACE=$'/nonexistent/\\x1b]0;owned\\x07'" + std::string(120000, 'a'), "wait 20"), 2,
       "TEXTWAYS_TRACE: cannot open '/nonexistent/\\x1b]0;owned\\x07" + std::string(80 - escapes.size(), 'a') + "'... (" +
           std::to_string(escapes.size() + 120000) + " bytes) for writing: File name too long"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what).rfind("full disk", 0) == 0 && !mounted) {
      std::printf("[ skipped  ] %s: cannot mount a tmpfs here (%s); the file-size limit stands in\n", c.what, noMount.c_str());
      continue;
    }
    fs::remove_all(fs::path(capture).parent_path());
    fs::create_directories(fs::path(capture).parent_path());
    std::ofstream(capture) << "the previous capture";
    if (c.before) c.before();
    const Outcome o = RunScript(c.command);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.exitCode, c.exitCode) << o.errorText;
    EXPECT_EQ(Lines(o.errorText), 1) << o.errorText;
    EXPECT_EQ(o.errorText, "textways: " + c.message + "\n");
    EXPECT_LT(o.seconds, 20) << "it waited";
    if (c.keepsCapture) {
      const std::string kept = std::string(c.what).rfind("full disk", 0) == 0 ? onDisk : capture;
      EXPECT_EQ(ReadFile(kept), "the previous capture");
      EXPECT_EQ(Others(fs::path(kept).parent_path(), "shot.png"),
                std::string(c.what).rfind("full disk", 0) == 0 ? std::vector<std::string>{"filler"} : std::vector<std::string>{})
          << "a temporary file is left";
    }
  }
  // A pipe on stderr whose reader has gone: the message is lost, not the exit code.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  const Outcome o = RunScript(Program("gdi_text_font", "", "wait 20; capture /dev/full"), -1, fds[1]);
  close(fds[1]);
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.exitCode, 3);
}

// Sixteen programs capturing into one file at once leave one whole picture, and whoever reads the
// file meanwhile finds a whole picture each time (or none yet), never a part of one.
TEST(HostileOutput, CapturesIntoOneFileAtOnceAreEachWhole) {
  const fs::path dir = TempPath("shared");
  fs::create_directories(dir);
  const std::string shared = (dir / "shared.png").string();
  std::atomic<bool> running{true};
  int reads = 0, partial = 0;
  std::thread reader([&] {
    while (running) {
      if (!fs::exists(shared)) continue;
      Image image;
      ++reads;
      if (!ReadPng(shared, &image)) ++partial;
    }
  });
  std::vector<std::thread> runs;
  std::vector<RunResult> results(AllPrograms().size());
  for (size_t i = 0; i < AllPrograms().size(); ++i)
    runs.emplace_back([&, i] {
      results[i] = RunProgram(AllPrograms()[i], "wait 50; repeat 20; capture-window " + shared + "; wait 10; end", {});
    });
  for (std::thread& t : runs) t.join();
  running = false;
  reader.join();
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].exitCode, 0) << AllPrograms()[i] << results[i].errorText;
  Image image;
  ASSERT_TRUE(ReadPng(shared, &image)) << "the picture is not whole";
  EXPECT_GT(image.width, 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(partial, 0) << "of " << reads << " reads while the programs wrote";
  EXPECT_EQ(Others(dir, "shared.png"), std::vector<std::string>{}) << "a temporary file is left";
}

// A program that outlives its time limit is ended with everything it started.
TEST(HostileOutput, ATimedOutProgramsWholeProcessGroupIsKilled) {
  const fs::path dir = TempPath("spawner");
  fs::create_directories(dir);
  const fs::path pidFile = dir / "child.pid";
  std::ofstream(dir / "spawner") << "#!/bin/sh\nsleep 300 &\necho $! > " << pidFile.string() << "\nsleep 300\n";
  fs::permissions(dir / "spawner", fs::perms::owner_all);
  const tw::runner::RunOutcome run = tw::runner::RunHeadless(dir.string(), "spawner", "", "", {.timeLimitSeconds = 1});
  EXPECT_TRUE(run.timedOut);
  const pid_t child = std::stoi(ReadFile(pidFile.string()));
  // Gone, or a zombie waiting for whoever adopted it.
  bool alive = false;
  for (int waited = 0; waited < 2000; waited += 20) {
    const std::string stat = ReadFile("/proc/" + std::to_string(child) + "/stat");
    alive = !stat.empty() && stat.find(") Z") == std::string::npos;
    if (!alive) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(alive) << "the program's child " << child << " still runs";
  if (alive) kill(child, SIGKILL);
}

}  // namespace

}  // namespace tw::test
