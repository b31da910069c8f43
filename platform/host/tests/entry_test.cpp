#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <windows.h>

#include "display/png.h"

namespace tw::test {

namespace {

namespace fs = std::filesystem;

struct ProbeRun {
  int exitCode = -1;
  std::string err;
};

// A folder this process made for itself (mkdtemp), removed when it exits.
fs::path Dir() {
  static const struct Owned {
    fs::path path;
    Owned() {
      std::string pattern = (fs::temp_directory_path() / "textways-entry-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr)
        throw fs::filesystem_error("mkdtemp", pattern, std::error_code(errno, std::generic_category()));
      path = pattern;
    }
    ~Owned() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } dir;
  return dir.path;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The RGB word at (x, y) of a PNG file, or 0xFFFFFFFF when it cannot be read; `size` gets its size.
uint32_t PngPixel(const fs::path& path, int x, int y, SIZE* size) {
  display::Image image;
  if (!display::ReadPng(path.string(), &image)) return 0xFFFFFFFFu;
  *size = {LONG(image.width), LONG(image.height)};
  return image.At(x, y);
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
      {"TEXTWAYS_RASTER=RectangleFit=0,Shortcuts=0", "TEXTWAYS_RASTER: unknown option 'Shortcuts'"},
      {"TEXTWAYS_RASTER=Isa=MMX", "TEXTWAYS_RASTER: bad value 'MMX' for Isa"},
      {"TEXTWAYS_SCRIPT='wait 1; jump 3'", "script line 1, command 2: 'jump 3': unknown command 'jump'"},
      {"TEXTWAYS_SCRIPT='wait 1\nmove 1'", "script line 2: 'move 1'"},
      {"TEXTWAYS_COUNTERS=", "TEXTWAYS_COUNTERS: empty file name"},
      {"TEXTWAYS_COUNTERS=/nonexistent-folder/counters.txt", "TEXTWAYS_COUNTERS: cannot open"},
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

// The window host where no display can be reached: SDL would settle on its offscreen or dummy
// driver and the program would run unseen; instead the process stops before WinMain. `timeout` turns a hang
// into exit 124.
TEST(Entry, WindowHostWithoutAReachableDisplayStopsBeforeWinMain) {
  int free = 90;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(free)) || fs::exists("/tmp/.X" + std::to_string(free) + "-lock")) ++free;
  const std::string cases[] = {
      "DISPLAY=:" + std::to_string(free),
      "WAYLAND_DISPLAY=textways-no-such-display",
      "TEXTWAYS_HOST=window",
      "TEXTWAYS_HOST=window DISPLAY=:" + std::to_string(free) + " WAYLAND_DISPLAY=textways-no-such-display",
      // Asked for by name, the dummy driver is refused too: it has no window to show.
      "TEXTWAYS_HOST=window SDL_VIDEODRIVER=dummy",
  };
  for (const std::string& environment : cases) {
    fs::path trace = Dir() / "no-display-trace.txt";
    fs::remove(trace);
    ProbeRun r = RunProbe("ASAN_OPTIONS=detect_leaks=0 TEXTWAYS_TRACE=" + trace.string() + " " + environment + " TEXTWAYS_SCRIPT='wait 100' timeout 20");
    EXPECT_EQ(r.exitCode, 2) << environment << ": " << r.err;
    EXPECT_NE(r.err.find("TEXTWAYS_HOST=window: no usable display"), std::string::npos) << environment << ": " << r.err;
    EXPECT_EQ(Read(trace).find("RegisterClassExW"), std::string::npos) << "WinMain ran for " << environment;
  }
  // Asked for by name, the offscreen driver runs the program.
  ProbeRun r = RunProbe("ASAN_OPTIONS=detect_leaks=0 TEXTWAYS_HOST=window SDL_VIDEODRIVER=offscreen TEXTWAYS_SCRIPT='wait 100' timeout 20");
  EXPECT_EQ(r.exitCode, 3) << r.err;
}

TEST(Entry, RunsWinMainWithTheScriptAndEndsTheTrace) {
  fs::path trace = Dir() / "trace.txt", capture = Dir() / "client.png";
  ProbeRun r = RunProbe("TEXTWAYS_HOST=headless TEXTWAYS_TRACE=" + trace.string() + " TEXTWAYS_SCRIPT='move 10 10; wait 16; capture " +
                   capture.string() + "'");
  EXPECT_EQ(r.exitCode, 3) << r.err;  // WinMain's result
  std::string t = Read(trace);
  EXPECT_EQ(t.rfind("65536 GetModuleHandleW(NULL) -> HINSTANCE#1\n65536 RegisterClassExW(\"D3D Tutorial\", 0x40) -> ", 0), 0u) << t;
  EXPECT_NE(t.find("65536 WndProc(WM_MOUSEMOVE, 0x0, 0xa000a) -> 0 cpu-us="), std::string::npos) << t;
  EXPECT_NE(t.find("65552 WndProc(WM_SYSCOMMAND, 0xf060, 0x0) -> 0 cpu-us="), std::string::npos) << t;
  EXPECT_NE(t.find("UnregisterClassW(\"D3D Tutorial\", HINSTANCE#1) -> 1\n"), std::string::npos) << t;
  EXPECT_EQ(t.substr(t.size() - 27), "exit live-gdi=0 live-com=0\n") << t;
  // The backdrop that WM_CREATE filled through the screen DC shows in the client area.
  SIZE size{};
  EXPECT_EQ(PngPixel(capture, 0, 0, &size), 0x00282840u);
  EXPECT_EQ(size.cx, 624);
  EXPECT_EQ(size.cy, 441);
  EXPECT_EQ(PngPixel(capture, 623, 440, &size), 0x00282840u);
}

}  // namespace

}  // namespace tw::test
