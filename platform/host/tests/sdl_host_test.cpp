// The window host on a real X server (Xvfb, started here; the test is skipped without it): the
// program's client area shows on the X screen at the client's position, with the pixels the
// headless host captures for the same program.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& e : environment) putenv(strdup(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint32_t> ReadPng(const std::string& path, int* w, int* h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint32_t> out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return out;
  *w = int(image.width);
  *h = int(image.height);
  for (size_t i = 0; i < rgb.size(); i += 3) out.push_back((uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2]);
  return out;
}

// The screen's pixels in `x, y, w, h`, or nothing when the display cannot be read.
std::vector<uint32_t> Grab(Display* display, int x, int y, int w, int h) {
  std::vector<uint32_t> out;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!image) return out;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.push_back(uint32_t(XGetPixel(image, i, j)) & 0x00FFFFFF);
  XDestroyImage(image);
  return out;
}

TEST(SdlHost, ClientAreaOnTheXScreenMatchesTheHeadlessCapture) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
  fs::path dir = fs::temp_directory_path() / ("textways-sdl-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string capture = (dir / "headless.png").string();
  pid_t headless = Spawn({TW_ENTRY_PROBE}, {"TEXTWAYS_HOST=headless", "TEXTWAYS_SCRIPT=move 5 5; capture " + capture});
  ASSERT_EQ(WaitExit(headless), 3);
  int w = 0, h = 0;
  std::vector<uint32_t> expected = ReadPng(capture, &w, &h);
  ASSERT_EQ(w, 624);
  ASSERT_EQ(h, 441);

  std::string name = ":" + std::to_string(150 + getpid() % 100);
  pid_t server = Spawn({"/usr/bin/Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {});
  Display* display = nullptr;
  for (int i = 0; i < 100 && !display; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    display = XOpenDisplay(name.c_str());
  }
  if (!display) {
    kill(server, SIGTERM);
    WaitExit(server);
    GTEST_SKIP() << "Xvfb did not start";
  }
  // In a sanitizer build, the X11 libraries that SDL loads and unloads at run time leave
  // allocations behind that no stack can name; leak checking is for our own code, not theirs.
  pid_t program = Spawn({TW_ENTRY_PROBE}, {"DISPLAY=" + name, "TEXTWAYS_HOST=window", "TEXTWAYS_SCRIPT=move 5 5; wait 2500",
                                           "ASAN_OPTIONS=detect_leaks=0"});
  std::vector<uint32_t> shown;
  for (int i = 0; i < 100; ++i) {  // until the window is mapped and shows the program's pixels
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shown = Grab(display, 108, 131, 624, 441);
    if (shown == expected) break;
  }
  EXPECT_TRUE(shown == expected) << "the X screen's client area differs from the headless capture";
  XCloseDisplay(display);
  EXPECT_EQ(WaitExit(program), 3);
  kill(server, SIGTERM);
  WaitExit(server);
  fs::remove_all(dir);
}

}  // namespace
