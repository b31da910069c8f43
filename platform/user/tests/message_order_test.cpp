/*
 * Drives a test window through its life and checks which messages its procedure receives, in what
 * order and with what parameters. The fixture resets the platform and registers the class; each
 * test then creates a window, feeds it through the input functions or a script, and pumps the
 * queue. The window procedure's record is cleared between steps, so each expected list covers one
 * step alone. The last test checks the trace text instead of the record.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/trace.h"
#include "user/input.h"
#include "user/tests/test_window.h"

namespace tw::test {

namespace input = user::input;
namespace {

using test::Recording;

class MessageOrder : public ::testing::Test {
 protected:
  // A failed registration stops the test here, as no window could be created without the class.
  void SetUp() override {
    test::ResetPlatform();
    ASSERT_NE(test::RegisterTestClass(), 0);
  }
  void TearDown() override { UnregisterClassW(u"D3D Tutorial", GetModuleHandleW(nullptr)); }
};

TEST_F(MessageOrder, CreationShowingPaintingMouseKeyAndClose) {
  HWND h = test::CreateTestWindow();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Recording().Names(), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));

  Recording().Clear();
  // ShowWindow returns whether the window was visible before, not whether it succeeded.
  EXPECT_FALSE(ShowWindow(h, SW_SHOWDEFAULT));  // was hidden
  EXPECT_EQ(Recording().Names(),
            (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
                               WM_SETFOCUS, WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
  // Positions 9 and 10 in the list above are WM_SIZE and WM_MOVE. They carry the client area's
  // size, 624 by 441, and its screen origin, 108, 131.
  const test::Received& size = Recording().messages[9];
  EXPECT_EQ(size.lParam, MAKELPARAM(624, 441));
  EXPECT_EQ(Recording().messages[10].lParam, MAKELPARAM(108, 131));

  Recording().Clear();
  UpdateWindow(h);
  EXPECT_EQ(Recording().Names(), (std::vector<UINT>{WM_PAINT}));  // the default procedure validates
  Recording().Clear();
  // The first update left nothing invalid, so a second one must send no WM_PAINT.
  UpdateWindow(h);
  EXPECT_TRUE(Recording().Names().empty());

  Recording().Clear();
  input::MouseMove(100, 100);
  test::Drain();
  ASSERT_EQ(Recording().Names(), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}));
  // The client point 100, 100 plus the client origin 108, 131 gives 208, 231.
  EXPECT_EQ(Recording().messages[0].lParam, MAKELPARAM(208, 231));  // screen coordinates
  // The low word is the hit-test answer, the high word the mouse message that caused it.
  EXPECT_EQ(Recording().messages[1].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // Back in client coordinates: 0x64 is 100, with y in the high word and x in the low one.
  EXPECT_EQ(Recording().messages[2].lParam, 0x640064);

  Recording().Clear();
  input::Key('A');
  input::Key(VK_F1);
  test::Drain();
  // F1 makes no character, so it has no WM_CHAR between its down and up.
  ASSERT_EQ(Recording().Names(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
  EXPECT_EQ(Recording().messages[0].wParam, WPARAM('A'));
  // The key code is the capital letter, but the character is lower case because Shift is not down.
  EXPECT_EQ(Recording().messages[1].wParam, WPARAM('a'));
  // Repeat count 1 in the low word and scan code 0x1E above it: A is the first key of the row that
  // starts there. The key-up adds the top two bits, 0xC0000000.
  EXPECT_EQ(Recording().messages[0].lParam, LPARAM(0x001E0001));
  EXPECT_EQ(DWORD(Recording().messages[2].lParam), 0xC01E0001u);
  EXPECT_EQ(Recording().messages[3].wParam, WPARAM(VK_F1));

  Recording().Clear();
  input::Close();
  // Declared outside the loop because the message that ends it is examined afterwards: GetMessageW
  // returns 0 on WM_QUIT but still fills it in.
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  EXPECT_EQ(Recording().Names(),
            (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE,
                               WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(Recording().messages[0].wParam, WPARAM(SC_CLOSE));
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(input::MainWindow(), nullptr);
}

TEST_F(MessageOrder, PostedBeforeQuitBeforeInputBeforePaint) {
  HWND h = test::CreateTestWindow();
  ShowWindow(h, SW_SHOW);
  // Uses up the paint caused by showing, so the WM_PAINT seen later comes from the InvalidateRect
  // that follows. The four sources are then filled in an order different from the one expected,
  // which shows that priority decides and not the time of arrival.
  UpdateWindow(h);
  InvalidateRect(h, nullptr, FALSE);
  input::MouseMove(5, 5);
  PostMessageW(h, WM_USER + 1, 0, 0);
  PostQuitMessage(3);
  std::vector<UINT> order;
  MSG m;
  // PeekMessageW returns true for WM_QUIT as well, so unlike a GetMessageW loop this one goes on
  // to the input and the paint behind it.
  for (int i = 0; i < 4 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    order.push_back(m.message);
    if (m.message == WM_QUIT) {
      EXPECT_EQ(m.wParam, WPARAM(3));
    }
    if (m.message != WM_QUIT) {
      DispatchMessageW(&m);
    }
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_QUIT, WM_MOUSEMOVE, WM_PAINT}));
  DestroyWindow(h);
}

TEST_F(MessageOrder, EscapeDestroyingTheWindowInsideKeyDownEndsTheLoop) {
  // Starts over with a script as the input source, so the class is registered again before the
  // window is created.
  test::ResetPlatform("move 10 10; key Esc; move 20 20");
  test::RegisterTestClass();
  // Returning true marks the message as handled, with the result in r. The window is destroyed
  // while its own WM_KEYDOWN is still being dispatched, with the rest of the key press yet to
  // come.
  Recording().handler = [](HWND h, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m == WM_KEYDOWN && w == VK_ESCAPE) {
      DestroyWindow(h);
      *r = 0;
      return true;
    }
    return false;
  };
  HWND h = test::CreateTestWindow();
  ShowWindow(h, SW_SHOWDEFAULT);
  UpdateWindow(h);
  Recording().Clear();
  test::RunLoop();
  std::vector<UINT> names = Recording().Names();
  // Nothing reaches the window after WM_NCDESTROY: the WM_CHAR and WM_KEYUP queued for it are dropped.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), UINT(WM_NCDESTROY));
  EXPECT_EQ(std::count(names.begin(), names.end(), UINT(WM_CHAR)), 0);
  // The one move is the script's first; by the second there is no main window left to receive it.
  EXPECT_EQ(std::count(names.begin(), names.end(), UINT(WM_MOUSEMOVE)), 1);
}

TEST_F(MessageOrder, WindowProcedureLinesInTheTrace) {
  std::string path = (std::filesystem::temp_directory_path() / ("textways-user-trace-" + std::to_string(getpid()))).string();
  ASSERT_TRUE(trace::Open(path));
  HWND h = test::CreateTestWindow();
  ShowWindow(h, SW_SHOWDEFAULT);
  UpdateWindow(h);
  input::MouseMove(100, 100);
  test::Drain();
  DestroyWindow(h);
  trace::Open("");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string t = text.str();
  // The whole trace is printed if this fails, to show what was written instead.
  EXPECT_NE(t.find("65536 WndProc(WM_MOUSEMOVE, 0x0, 0x640064) -> 0 cpu-us="), std::string::npos) << t;
  // The pointer is shown by its record's name, since its address would differ from run to run.
  EXPECT_NE(t.find("WndProc(WM_CREATE, 0x0, CREATESTRUCT*) -> 0 cpu-us="), std::string::npos);
  EXPECT_NE(t.find("WndProc(WM_SETCURSOR, HWND#"), std::string::npos);
  EXPECT_NE(t.find("ShowWindow(HWND#"), std::string::npos);
  // The default procedure called by the window procedure is the program's call; its nested
  // platform work is not.
  EXPECT_NE(t.find("DefWindowProcW(HWND#"), std::string::npos);
  EXPECT_EQ(t.find("BeginPaint"), std::string::npos);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tw::test
