// The window host on a real X server (Xvfb, started here; the tests are skipped without it): the
// program's client area shows on the X screen at the client's position, with the pixels the
// headless host captures for the same program; under a window manager (openbox), a window the
// user minimises stays minimised, restoring it shows those pixels again, and closing it with script
// commands left is reported as the headless host reports it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "display/png.h"

namespace tw::test {

namespace {

namespace fs = std::filesystem;

// Starts `argv` with `environment` added; its output goes nowhere, its stderr to `errorFile` if given.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& errorFile = "") {
  pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& e : environment) putenv(strdup(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    int error = errorFile.empty() ? devnull : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(error, 2);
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
  display::Image image;
  if (!display::ReadPng(path, &image)) return {};
  *w = image.width;
  *h = image.height;
  return image.pixels;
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

// Runs the probe headless and returns its client area as captured, 624 x 441.
std::vector<uint32_t> HeadlessClientArea(const fs::path& dir) {
  std::string capture = (dir / "headless.png").string();
  pid_t headless = Spawn({TW_ENTRY_PROBE}, {"TEXTWAYS_HOST=headless", "TEXTWAYS_SCRIPT=move 5 5; capture " + capture});
  EXPECT_EQ(WaitExit(headless), 3);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels = ReadPng(capture, &w, &h);
  EXPECT_EQ(w, 624);
  EXPECT_EQ(h, 441);
  return pixels;
}

// Polls `done` every 20 ms for at most `ms`; true when it held.
template <typename F>
bool Within(int ms, F done) {
  for (int waited = 0; waited <= ms; waited += 20) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The client window whose WM_NAME is `title`, searched below `parent`; 0 when there is none.
Window FindNamed(Display* display, Window parent, const char* title) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (std::string(name) == title) found = children[i];
      XFree(name);
    }
    if (!found) found = FindNamed(display, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

// The ICCCM WM_STATE the window manager gives `window` (1 normal, 3 iconic), or -1.
long WmState(Display* display, Window window) {
  Atom wmState = XInternAtom(display, "WM_STATE", False), type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long state = -1;
  if (XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &items, &after, &data) == Success &&
      data && items >= 1 && format == 32)
    state = reinterpret_cast<long*>(data)[0];
  if (data) XFree(data);
  return state;
}

// Sends a client message about `window` to `to` (the root for the window manager, or the window).
void SendClientMessage(Display* display, Window to, Window window, const char* type, long l0, long l1) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display, type, False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  long mask = to == DefaultRootWindow(display) ? SubstructureRedirectMask | SubstructureNotifyMask : NoEventMask;
  XSendEvent(display, to, False, mask, &e);
  XFlush(display);
}

TEST(SdlHost, MinimisedWindowStaysMinimisedAndRestoringShowsItsPixels) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
  ASSERT_TRUE(fs::exists("/usr/bin/openbox")) << "openbox is missing: scripts/install-deps.sh installs it";
  fs::path dir = fs::temp_directory_path() / ("textways-sdl-wm-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<uint32_t> expected = HeadlessClientArea(dir);
  ASSERT_FALSE(expected.empty());

  int number = 250 + getpid() % 100;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
  std::string name = ":" + std::to_string(number);
  pid_t server = Spawn({"/usr/bin/Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {});
  Display* display = nullptr;
  Within(5000, [&] { return (display = XOpenDisplay(name.c_str())) != nullptr; });
  ASSERT_NE(display, nullptr) << "Xvfb did not start on " << name;
  Window root = DefaultRootWindow(display);
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // a grab outside the screen reads as nothing
  pid_t manager = Spawn({"/usr/bin/openbox", "--sm-disable"}, {"DISPLAY=" + name});
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  bool managed = Within(5000, [&] {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool have = XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) == Success && items == 1;
    if (data) XFree(data);
    return have;
  });
  EXPECT_TRUE(managed) << "openbox did not start";

  // The user closes the window before the script's last command.
  const std::string errors = (dir / "program.stderr").string();
  pid_t program = Spawn({TW_ENTRY_PROBE},
                        {"DISPLAY=" + name, "TEXTWAYS_HOST=window", "TEXTWAYS_SCRIPT=move 5 5; wait 30000; move 6 6",
                         "ASAN_OPTIONS=detect_leaks=0"},
                        errors);
  Window window = 0;
  auto onScreen = [&] {  // the window's client area as the X screen shows it
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    return Grab(display, x, y, 624, 441);
  };
  bool shown = managed && Within(5000, [&] { return (window = FindNamed(display, root, "probe")) && onScreen() == expected; });
  EXPECT_TRUE(shown) << "the program's window did not show its pixels";
  if (shown) {
    XIconifyWindow(display, window, DefaultScreen(display));
    XFlush(display);
    EXPECT_TRUE(Within(2000, [&] { return WmState(display, window) == IconicState; })) << "the window manager did not minimise it";
    // The host wakes at least ten times a second; for a second, none of its wake-ups shows it again.
    bool reappeared = Within(1000, [&] {
      XWindowAttributes a{};
      XGetWindowAttributes(display, window, &a);
      return WmState(display, window) != IconicState || a.map_state == IsViewable;
    });
    EXPECT_FALSE(reappeared) << "the minimised window came back by itself";
    EXPECT_NE(onScreen(), expected) << "the minimised window's pixels are still on the screen";
    SendClientMessage(display, root, window, "_NET_ACTIVE_WINDOW", 2, CurrentTime);  // as a task bar restores it
    EXPECT_TRUE(Within(3000, [&] { return WmState(display, window) == NormalState && onScreen() == expected; }))
        << "the restored window does not show the program's pixels";
    SendClientMessage(display, window, window, "WM_PROTOCOLS", long(XInternAtom(display, "WM_DELETE_WINDOW", False)), CurrentTime);
  } else {
    kill(program, SIGTERM);
  }
  EXPECT_EQ(WaitExit(program), shown ? 3 : -1);
  if (shown) {
    std::ifstream in(errors);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "textways: the window closed with 1 script command not run, from line 1\n");
  }
  XCloseDisplay(display);
  kill(manager, SIGTERM);
  WaitExit(manager);
  kill(server, SIGTERM);
  WaitExit(server);
  fs::remove_all(dir);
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

// The window lost from outside while the program runs (another client destroys it, the X server
// goes away) ends the run with exit 4 and one line, within seconds, and the trace keeps its last
// line; Xlib's own handlers would end it with exit 1 and their message, the trace cut short.
TEST(SdlHost, LosingTheWindowOrTheDisplayIsExitFourWithOneLine) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
  fs::path dir = fs::temp_directory_path() / ("textways-sdl-lost-" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* what;
    bool killServer;
    std::string message;  // the start of the stderr line
  } cases[] = {
      {"another client destroys the window", false, "textways: TEXTWAYS_HOST=window: the window went away ("},
      {"the X server goes away", true, "textways: TEXTWAYS_HOST=window: the display went away (the X server ':"},
  };
  int number = 350 + getpid() % 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
    const std::string name = ":" + std::to_string(number);
    pid_t server = Spawn({"/usr/bin/Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {});
    Display* display = nullptr;
    Within(5000, [&] { return (display = XOpenDisplay(name.c_str())) != nullptr; });
    ASSERT_NE(display, nullptr) << "Xvfb did not start on " << name;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // SDL's windows come and go while searched
    const std::string errors = (dir / "program.stderr").string(), trace = (dir / "program.trace").string();
    pid_t program = Spawn({TW_ENTRY_PROBE},
                          {"DISPLAY=" + name, "TEXTWAYS_HOST=window", "TEXTWAYS_SCRIPT=move 5 5; wait 30000",
                           "TEXTWAYS_TRACE=" + trace, "ASAN_OPTIONS=detect_leaks=0"},
                          errors);
    Window window = 0;
    // Shown: mapped, and then given a moment to paint.
    const bool shown = Within(5000, [&] {
      window = FindNamed(display, DefaultRootWindow(display), "probe");
      XWindowAttributes a{};
      return window && XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(shown) << "the program's window did not show";
    const auto lost = std::chrono::steady_clock::now();
    if (!shown) {
      kill(program, SIGTERM);
    } else if (c.killServer) {
      XCloseDisplay(display);
      display = nullptr;
      kill(server, SIGTERM);
    } else {
      XDestroyWindow(display, window);
      XFlush(display);
    }
    EXPECT_EQ(WaitExit(program), shown ? 4 : -1);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - lost).count(), 10.0);
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    std::ifstream lines(trace);
    std::string line, last;
    while (std::getline(lines, line)) last = line;
    EXPECT_EQ(last.rfind("exit live-gdi=", 0), 0u) << "the trace's last line: " << last;
    if (display) XCloseDisplay(display);
    kill(server, SIGTERM);
    WaitExit(server);
  }
  fs::remove_all(dir);
}

}  // namespace

}  // namespace tw::test
