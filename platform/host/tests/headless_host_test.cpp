/*
 * Plays short scripts through the headless host and checks what the program sees and what lands on
 * the screen. The host tests share one course: reset the platform with a script, register the
 * window class, install a message handler where messages matter, create and show a window, then
 * let the message loop consume the script. Assertions before the loop see the platform before the
 * script has run, those after it see the final state. The last test drives the screen directly,
 * without a window or a script.
 */
#include <gtest/gtest.h>
#include <mmsystem.h>

#include <cstdio>
#include <filesystem>

#include "host/headless_host.h"
#include "display/png.h"
#include "display/screen.h"
#include "user/frame_painter.h"
#include "user/input.h"
#include "user/tests/test_window.h"

namespace tw::test {

using host::Current;
namespace {

// The PNG file at `path`; an empty image when it cannot be read.
display::Image ReadPng(const std::string& path) {
  display::Image out;
  // A failed read returns a fresh image, not `out`, so a partly filled one never reaches a test.
  if (!display::ReadPng(path, &out)) return {};
  return out;
}

std::string TempPath(const std::string& name) {
  // The process id keeps test runs at the same time from writing each other's files.
  return (std::filesystem::temp_directory_path() / ("textways-host-" + std::to_string(getpid()) + "-" + name)).string();
}

TEST(HeadlessHost, ClockMovesOnlyByWaitAndWrapsAt32Bits) {
  // The clock starts 16 ms before the 32-bit wrap, so the 40 ms wait crosses it.
  test::ResetPlatform("move 1 1; move 2 2; wait 40; move 3 3", 0xFFFFFFF0u);
  ASSERT_EQ(test::RegisterTestClass() != 0, true);
  std::vector<DWORD> seen;
  test::Recording().handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_MOUSEMOVE) seen.push_back(timeGetTime());
    return false;
  };
  HWND h = test::CreateTestWindow();
  ShowWindow(h, SW_SHOWDEFAULT);
  UpdateWindow(h);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
  // The second read shows that asking for the time does not advance it.
  EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
  test::RunLoop();
  // The first two moves have no wait between them and share a time. For the third, 16 of the 40 ms
  // reach zero and the other 24 give 0x18.
  EXPECT_EQ(seen, (std::vector<DWORD>{0xFFFFFFF0u, 0xFFFFFFF0u, 0x18u}));
  EXPECT_FALSE(IsWindow(h));
  UnregisterClassW(u"D3D Tutorial", GetModuleHandleW(nullptr));
}

TEST(HeadlessHost, CapturesClientAndWindowAsRgbPng) {
  std::string client = TempPath("client.png"), window = TempPath("window.png");
  test::ResetPlatform("wait 10; capture " + client + "; capture-window " + window);
  test::RegisterTestClass();
  // The backdrop of the programs: the whole window's rectangle filled on the screen at WM_CREATE.
  test::Recording().handler = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_CREATE) {
      RECT r;
      GetWindowRect(h, &r);
      display::Screen::Instance().Fill({r.left, r.top, r.right, r.bottom}, 0x00282840);
    }
    return false;
  };
  HWND h = test::CreateTestWindow(640, 480);
  ShowWindow(h, SW_SHOWDEFAULT);
  UpdateWindow(h);
  test::RunLoop();

  display::Image c = ReadPng(client);
  // 640 less 8 on each side is 624; 480 less 31 above and 8 below is 441.
  ASSERT_EQ(c.width, 624);
  ASSERT_EQ(c.height, 441);
  // No class brush: showing the window erased nothing, so the backdrop shows in the client area.
  EXPECT_EQ(c.At(0, 0), 0x00282840u);
  EXPECT_EQ(c.At(623, 440), 0x00282840u);
  display::Image w = ReadPng(window);
  ASSERT_EQ(w.width, 640);
  ASSERT_EQ(w.height, 480);
  EXPECT_EQ(w.At(8, 31), 0x00282840u);      // the client origin
  EXPECT_EQ(w.At(7, 200), user::kFrameColor);   // left border
  EXPECT_EQ(w.At(300, 12), user::kActiveCaptionColor);
  EXPECT_EQ(w.At(639, 479), user::kFrameEdgeColor);
  std::remove(client.c_str());
  std::remove(window.c_str());
  UnregisterClassW(u"D3D Tutorial", GetModuleHandleW(nullptr));
}

TEST(HeadlessHost, ScriptEndClosesTheWindowOnceAndThenReportsNoMoreInput) {
  test::ResetPlatform("wait 5");
  test::RegisterTestClass();
  HWND h = test::CreateTestWindow();
  ShowWindow(h, SW_SHOWDEFAULT);
  EXPECT_TRUE(Current().WaitForInput());  // the close command
  // The close command must be dispatched before the window is gone and the second wait can report
  // the end.
  test::Drain();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(Current().WaitForInput());
  UnregisterClassW(u"D3D Tutorial", GetModuleHandleW(nullptr));
}

TEST(Screen, WritePngFailsOffScreenAndForBadPaths) {
  display::Screen& s = display::Screen::Instance();
  s.Reset(64, 64);
  std::string error;
  EXPECT_FALSE(s.WritePng(TempPath("off.png"), {100, 100, 120, 120}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(s.WritePng("/nonexistent-dir/x.png", {0, 0, 4, 4}, &error));
  // Right and bottom are exclusive and the negative part is clipped: columns 0 to 1 and rows 0 to
  // 2 turn red. The checks below take the last red pixel and its neighbours to the right and
  // below.
  s.Fill({-5, -5, 2, 3}, 0x00FF0000);
  std::string path = TempPath("clip.png");
  ASSERT_TRUE(s.WritePng(path, {0, 0, 4, 4}, &error)) << error;
  display::Image p = ReadPng(path);
  ASSERT_EQ(p.width, 4);
  EXPECT_EQ(p.At(1, 2), 0x00FF0000u);
  EXPECT_EQ(p.At(2, 2), display::Screen::kDesktopColor);
  EXPECT_EQ(p.At(1, 3), display::Screen::kDesktopColor);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tw::test
