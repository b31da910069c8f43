#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct ProbeRun {
  int exitCode = -1;
  std::string err;
};

fs::path Dir() {
  fs::path d = fs::temp_directory_path() / ("textways-entry-" + std::to_string(getpid()));
  fs::create_directories(d);
  return d;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the probe with `environment` (NAME=value words, shell-quoted by the caller).
ProbeRun RunProbe(const std::string& environment) {
  fs::path err = Dir() / "stderr.txt";
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " " + TW_ENTRY_PROBE + " 2> " + err.string();
  int status = std::system(command.c_str());
  ProbeRun r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = Read(err);
  return r;
}

TEST(Entry, BadSettingsAndScriptsStopBeforeWinMain) {
  struct Case {
    std::string environment, message;
  } cases[] = {
      {"TEXTWAYS_BOGUS=1", "TEXTWAYS_BOGUS"},
      {"TEXTWAYS_SCREEN=12", "TEXTWAYS_SCREEN"},
      {"TEXTWAYS_SCRIPT='wait 1; jump 3'", "script line 1, command 2: 'jump 3': unknown command 'jump'"},
      {"TEXTWAYS_SCRIPT='wait 1\nmove 1'", "script line 2: 'move 1'"},
  };
  for (const Case& c : cases) {
    fs::path trace = Dir() / "bad-trace.txt";
    fs::remove(trace);
    ProbeRun r = RunProbe("TEXTWAYS_HOST=headless TEXTWAYS_TRACE=" + trace.string() + " " + c.environment);
    EXPECT_EQ(r.exitCode, 2) << c.environment;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.environment << ": " << r.err;
    EXPECT_EQ(Read(trace).find("RegisterClassExW"), std::string::npos) << "WinMain ran for " << c.environment;
  }
}

TEST(Entry, RunsWinMainWithTheScriptAndEndsTheTrace) {
  fs::path trace = Dir() / "trace.txt", capture = Dir() / "client.png";
  ProbeRun r = RunProbe("TEXTWAYS_HOST=headless TEXTWAYS_TRACE=" + trace.string() + " TEXTWAYS_SCRIPT='move 10 10; wait 16; capture " +
                   capture.string() + "'");
  EXPECT_EQ(r.exitCode, 3) << r.err;  // WinMain's result
  std::string t = Read(trace);
  EXPECT_EQ(t.rfind("65536 GetModuleHandleW(NULL) -> HINSTANCE#1\n65536 RegisterClassExW(\"D3D Tutorial\", 0x40) -> ", 0), 0u) << t;
  EXPECT_NE(t.find("65536 WndProc(WM_MOUSEMOVE, 0x0, 0xa000a) -> 0\n"), std::string::npos) << t;
  EXPECT_NE(t.find("65552 WndProc(WM_SYSCOMMAND, 0xf060, 0x0) -> 0\n"), std::string::npos) << t;
  EXPECT_NE(t.find("UnregisterClassW(\"D3D Tutorial\", HINSTANCE#1) -> 1\n"), std::string::npos) << t;
  EXPECT_EQ(t.substr(t.size() - 27), "exit live-gdi=0 live-com=0\n") << t;
  EXPECT_TRUE(fs::exists(capture));
  fs::remove_all(Dir());
}

}  // namespace
