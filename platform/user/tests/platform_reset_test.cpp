// platform::Reset: after it, the platform is a fresh process's, whatever ran before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "display/screen.h"
#include "runtime/clock.h"
#include "runtime/faults.h"
#include "runtime/platform_reset.h"
#include "runtime/settings.h"
#include "runtime/trace.h"
#include "user/input_source.h"
#include "user/tests/test_window.h"

namespace tw::test {
namespace {

// The process id keeps test processes that run side by side apart, while RunProgram and Dirty in
// one process share the path.
std::string TracePath() {
  return (std::filesystem::temp_directory_path() / ("textways-reset-trace-" + std::to_string(getpid()))).string();
}

// What a short program leaves in the handles and the trace.
struct ProgramRun {
  HWND window = nullptr;
  HBRUSH brush = nullptr;
  ATOM atom = 0;
  std::string trace;
};

// Needs a ResetPlatform with a script beforehand: RunLoop returns once the host closes the window
// at the script's end and WM_DESTROY posts the quit message. Processor times differ between runs,
// so their digits are masked before traces are compared.
ProgramRun RunProgram() {
  ProgramRun run;
  const std::string path = TracePath();
  EXPECT_TRUE(trace::Open(path));
  run.atom = RegisterTestClass();
  run.window = CreateTestWindow();
  ShowWindow(run.window, SW_SHOWDEFAULT);
  UpdateWindow(run.window);
  run.brush = CreateSolidBrush(RGB(1, 2, 3));
  HDC dc = GetDC(run.window);
  SelectObject(dc, run.brush);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TextOutW(dc, 0, 0, u"reset", 5);
  ReleaseDC(run.window, dc);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  RunLoop();
  // Closed before it is read, so the file is complete.
  trace::Close();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(path);
  run.trace = std::regex_replace(text.str(), std::regex("cpu-us=[0-9]+"), "cpu-us=N");  // real time
  return run;
}

// Leaves something behind in every layer: a window and its class, GDI objects, settings, a fault
// counted, the last error, the cursor, an open trace, a host with a clock.
struct Leftovers {
  HWND window = nullptr;
  HBRUSH brush = nullptr;
};

// Returns with the trace still open on TracePath(), so the caller must reset the platform and then
// remove or reuse the file.
Leftovers Dirty() {
  Leftovers left;
  ResetPlatform("wait 500; move 3 4");
  RegisterTestClass(CS_OWNDC, u"left behind");
  left.window = CreateTestWindow(300, 200, u"left behind");
  ShowWindow(left.window, SW_SHOW);
  left.brush = CreateSolidBrush(RGB(9, 9, 9));
  CreatePen(PS_SOLID, 1, 0);
  SetLastError(5);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  settings::Mutable().dpi = 144;
  settings::Mutable().faults = {{"CreateFontW", 2}};
  // Uses up the first of the two counted calls, so a count that survived a reset would make the
  // next call fail.
  faults::ShouldFail("CreateFontW");
  Drain();
  EXPECT_TRUE(trace::Open(TracePath()));
  return left;
}

TEST(PlatformReset, TheSameProgramAfterEachResetGivesTheSameHandlesAndTrace) {
  ResetPlatform("wait 20; move 10 10");
  const ProgramRun first = RunProgram();
  Dirty();
  ResetPlatform("wait 20; move 10 10");
  const ProgramRun second = RunProgram();
  // Equal values mean that handle numbering starts over too, not just that the old objects are
  // gone.
  EXPECT_EQ(second.window, first.window);
  EXPECT_EQ(second.brush, first.brush);
  EXPECT_EQ(second.atom, first.atom);
  EXPECT_NE(first.trace.find("HBRUSH#1"), std::string::npos) << first.trace;
  EXPECT_EQ(second.trace, first.trace);
}

TEST(PlatformReset, ForgetsWhatEveryLayerHeld) {
  const Leftovers left = Dirty();
  ASSERT_TRUE(IsWindow(left.window));
  // (200, 104) lies in the top frame of the window at (100, 100). It must differ from the desktop
  // now, or the same check after the reset would prove nothing.
  ASSERT_NE(display::Screen::Instance().Row(104)[200], display::Screen::kDesktopColor);
  // Called directly and not through ResetPlatform, which would install a new host; the checks
  // below expect none.
  platform::Reset();
  std::filesystem::remove(TracePath());

  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(clock::Now(), 0u);  // no host, so no clock
  EXPECT_EQ(user::CurrentInputSource(), nullptr);
  EXPECT_FALSE(trace::Enabled());
  EXPECT_EQ(trace::LiveGdi(), 0);
  EXPECT_EQ(settings::Get().dpi, 96);
  EXPECT_TRUE(settings::Get().faults.empty());
  settings::Mutable().faults = {{"CreateFontW", 2}};
  EXPECT_FALSE(faults::ShouldFail("CreateFontW"));  // counting starts again
  EXPECT_TRUE(faults::ShouldFail("CreateFontW"));
  settings::Mutable().faults.clear();
  EXPECT_EQ(display::Screen::Instance().Width(), 1280);
  EXPECT_EQ(display::Screen::Instance().Row(104)[200], display::Screen::kDesktopColor);
  EXPECT_FALSE(IsWindow(left.window));
  EXPECT_FALSE(UnregisterClassW(u"left behind", GetModuleHandleW(nullptr)));
  EXPECT_EQ(GetObjectType(left.brush), 0u);
  // SetCursor returns the cursor it replaces, so null shows that the arrow set by Dirty is gone.
  EXPECT_EQ(SetCursor(nullptr), nullptr);
}

}  // namespace
}  // namespace tw::test
