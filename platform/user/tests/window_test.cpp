/*
 * Checks window classes, windows, device contexts, hit testing and pointer messages, then a few
 * kernel functions that need no window, such as MulDiv and MultiByteToWideChar. The window tests
 * start from a reset platform, register their own classes, and destroy their windows before
 * unregistering, since a class can't be unregistered while it has windows. Expected coordinates
 * come from a window at (100, 100) with its client area at (108, 131). Tests with many inputs loop
 * over a table of cases.
 */
#include <gtest/gtest.h>

#include "user/input.h"
#include "user/tests/test_window.h"
#include "user/user_internal.h"

namespace tw::test {

namespace input = user::input;
namespace {

class Windows : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetPlatform(); }
};

TEST_F(Windows, OverlappedFrameMetrics) {
  ASSERT_NE(test::RegisterTestClass(), 0);
  // The frame takes 8 + 8 = 16 from the width and 31 + 8 = 39 from the height, whatever the size:
  // 640 by 480 leaves 624 by 441.
  struct Case {
    int width, height, clientWidth, clientHeight;
  } cases[] = {{640, 480, 624, 441}, {740, 580, 724, 541}, {800, 600, 784, 561}};
  for (const Case& c : cases) {
    HWND h = test::CreateTestWindow(c.width, c.height);
    ASSERT_NE(h, nullptr);
    RECT r;
    ASSERT_TRUE(GetWindowRect(h, &r));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 100 + c.width);
    EXPECT_EQ(r.bottom, 100 + c.height);
    ASSERT_TRUE(GetClientRect(h, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, c.clientWidth);
    EXPECT_EQ(r.bottom, c.clientHeight);
    display::WindowGeometry g;
    ASSERT_TRUE(display::GetGeometry(h, &g));
    EXPECT_EQ(g.client.left, 108);
    EXPECT_EQ(g.client.top, 131);
    EXPECT_EQ(g.client.right, 108 + c.clientWidth);
    EXPECT_FALSE(g.visible);
    EXPECT_TRUE(display::VisibleClientRects(h).empty());  // hidden
    DestroyWindow(h);
  }
  EXPECT_TRUE(UnregisterClassW(u"D3D Tutorial", GetModuleHandleW(nullptr)));
}

TEST_F(Windows, ClassDcIsTheSameDcEveryTimeAndCommonDcsAreFresh) {
  ASSERT_NE(test::RegisterTestClass(CS_CLASSDC), 0);
  ASSERT_NE(test::RegisterTestClass(0, u"Plain"), 0);
  HWND a = test::CreateTestWindow();
  HWND b = test::CreateTestWindow(640, 480, u"Plain");
  ShowWindow(a, SW_SHOW);
  ShowWindow(b, SW_SHOW);

  HDC first = GetDC(a);
  ASSERT_NE(first, nullptr);
  // Releasing a class DC succeeds but keeps it, so the next GetDC and BeginPaint return the same
  // handle.
  EXPECT_EQ(ReleaseDC(a, first), 1);
  EXPECT_EQ(GetDC(a), first);
  InvalidateRect(a, nullptr, FALSE);
  PAINTSTRUCT ps;
  EXPECT_EQ(BeginPaint(a, &ps), first);
  EndPaint(a, &ps);
  EXPECT_EQ(GetDC(a), first);

  // Two DCs of a class without a DC style are held at once here, so they must differ.
  HDC one = GetDC(b), two = GetDC(b);
  EXPECT_NE(one, two);
  EXPECT_NE(one, first);
  EXPECT_EQ(GetObjectType(one), DWORD(OBJ_DC));
  EXPECT_EQ(ReleaseDC(b, one), 1);
  EXPECT_EQ(ReleaseDC(b, two), 1);
  EXPECT_EQ(GetObjectType(one), 0u);  // a common DC is deleted when released
  EXPECT_EQ(GetObjectType(two), 0u);
  EXPECT_EQ(ReleaseDC(b, two), 0);  // already released

  HDC screen = GetDC(nullptr);
  EXPECT_NE(screen, nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);

  // The class keeps its DC while windows exist and deletes it with the class.
  EXPECT_FALSE(UnregisterClassW(u"D3D Tutorial", GetModuleHandleW(nullptr)));
  DestroyWindow(a);
  DestroyWindow(b);
  EXPECT_EQ(GetObjectType(first), DWORD(OBJ_DC));
  EXPECT_TRUE(UnregisterClassW(u"D3D Tutorial", GetModuleHandleW(nullptr)));
  EXPECT_EQ(GetObjectType(first), 0u);
  EXPECT_TRUE(UnregisterClassW(u"plain", GetModuleHandleW(nullptr)));  // names ignore case
}

TEST_F(Windows, RegistrationAndHandleChecks) {
  ASSERT_NE(test::RegisterTestClass(), 0);
  EXPECT_EQ(test::RegisterTestClass(), 0);  // already registered
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc - 4;
  wc.lpfnWndProc = test::RecordingProc;
  wc.lpszClassName = u"Other";
  EXPECT_EQ(RegisterClassExW(&wc), 0);  // wrong record size
  EXPECT_EQ(RegisterClassExW(nullptr), 0);
  EXPECT_EQ(test::CreateTestWindow(640, 480, u"Missing"), nullptr);

  HWND h = test::CreateTestWindow();
  // The main window is known as soon as it is created, even unshown, and is forgotten once
  // destroyed.
  EXPECT_EQ(input::MainWindow(), h);
  EXPECT_TRUE(DestroyWindow(h));
  EXPECT_FALSE(DestroyWindow(h));  // a stale handle
  EXPECT_FALSE(ShowWindow(h, SW_SHOW));
  RECT r;
  EXPECT_FALSE(GetWindowRect(h, &r));
  EXPECT_EQ(GetDC(h), nullptr);
  EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
  EXPECT_EQ(input::MainWindow(), nullptr);
  EXPECT_TRUE(UnregisterClassW(u"D3D Tutorial", GetModuleHandleW(nullptr)));
  EXPECT_FALSE(UnregisterClassW(u"D3D Tutorial", GetModuleHandleW(nullptr)));
}

TEST_F(Windows, AnsiClassAndWindow) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_CLASSDC;
  wc.lpfnWndProc = test::RecordingProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "D3D Tutorial";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  std::string seenName;
  // Returning false lets the default procedure still handle the message. The lambda holds
  // `seenName` by reference and stays installed until the next ResetPlatform.
  test::Recording().handler = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_CREATE) seenName = reinterpret_cast<const CREATESTRUCTA*>(l)->lpszName;
    return false;
  };
  HWND h = CreateWindowExA(0, "D3D Tutorial", "atlas_font", WS_OVERLAPPEDWINDOW, 100, 100, 740, 580,
                           GetDesktopWindow(), nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(seenName, "atlas_font");
  WCHAR title[32];
  // The title set through the ANSI call is read back as UTF-16; the length 10 leaves out the NUL.
  EXPECT_EQ(GetWindowTextW(h, title, 32), 10);
  EXPECT_EQ(std::u16string(title), u"atlas_font");
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassA("D3D Tutorial", GetModuleHandleA(nullptr)));
}

TEST_F(Windows, HitTestOfTheFrameParts) {
  ASSERT_NE(test::RegisterTestClass(), 0);
  HWND h = test::CreateTestWindow(640, 480);  // outer (100, 100, 740, 580), client from (108, 131)
  // Right and bottom edges are exclusive: the client ends at 108 + 624 = 732 and 131 + 441 = 572,
  // so (731, 571) is its last pixel, and x = 739 is the right border while 740 is outside. The
  // window is never shown, so the answers can't depend on its being visible.
  struct Case {
    int x, y;
    LRESULT hit;
  } cases[] = {{108, 131, HTCLIENT}, {731, 571, HTCLIENT}, {300, 115, HTCAPTION}, {100, 300, HTLEFT},
               {739, 300, HTRIGHT}, {400, 100, HTTOP}, {400, 579, HTBOTTOM}, {100, 100, HTTOPLEFT},
               {739, 579, HTBOTTOMRIGHT}, {720, 118, HTCLOSE}, {99, 300, HTNOWHERE}, {740, 300, HTNOWHERE}};
  for (const Case& c : cases)
    EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << ", " << c.y;
  DestroyWindow(h);
  UnregisterClassW(u"D3D Tutorial", GetModuleHandleW(nullptr));
}

TEST_F(Windows, PointerBeyondTheWindowTellsItNothing) {
  ASSERT_NE(test::RegisterTestClass(), 0);
  HWND h = test::CreateTestWindow(640, 480);
  ShowWindow(h, SW_SHOW);
  UpdateWindow(h);
  test::Recording().Clear();
  // MouseMove takes client coordinates: -9 is screen x 99, one pixel left of the window, and -4 is
  // 104, within the border from 100 to 107.
  input::MouseMove(-9, 100);  // beyond the left border
  test::Drain();
  EXPECT_TRUE(test::Recording().Names().empty());
  input::MouseMove(-4, 100);  // on it
  test::Drain();
  EXPECT_EQ(test::Recording().Names(), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_NCMOUSEMOVE}));
  EXPECT_EQ(test::Recording().messages[2].wParam, WPARAM(HTLEFT));
  DestroyWindow(h);
  UnregisterClassW(u"D3D Tutorial", GetModuleHandleW(nullptr));
}

TEST(Kernel, MulDivRoundsAndFails) {
  // Halves round away from zero: 5 / 2 gives 3 and -5 / 2 gives -3. Division by zero and results
  // out of range give -1, as for 0x40000000 * 4 / 2 = 0x80000000. The last result is the smallest
  // int, written as a difference because its magnitude does not fit in an int.
  struct Case {
    int a, b, c, result;
  } cases[] = {{12, 96, 72, 16}, {5, 1, 2, 3}, {-5, 1, 2, -3}, {7, 1, 3, 2}, {1, 1, 0, -1},
               {0x7FFFFFFF, 2, 1, -1}, {0x40000000, 4, 2, -1}, {-0x40000000, 2, 1, -0x7FFFFFFF - 1}};
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
  // Counts UTF-16 units: two Hangul syllables, a space and four letters.
  EXPECT_EQ(lstrlenW(u"한글 text"), 7);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleA(nullptr));
  EXPECT_EQ(GetModuleHandleW(u"other.dll"), nullptr);
}

// UTF-8 and the ANSI code page to UTF-16: the size asked for first, then the conversion; malformed
// UTF-8 refused only with MB_ERR_INVALID_CHARS; a buffer too small or a bad argument fails.
TEST(Kernel, MultiByteToWideCharConvertsMeasuresAndRefuses) {
  // `result` counts UTF-16 units, not characters: the second case has 1 + 2 + 4 bytes, which
  // become 1 + 1 + 2 = 4 units, since the last character needs a surrogate pair.
  struct Case {
    UINT codePage;
    DWORD flags;
    std::string bytes;
    int count;  // -1: up to and with the NUL
    std::u16string expected;
    int result;  // 0: fails
    DWORD error;
  } cases[] = {
      {CP_UTF8, 0, "A\xED\x95\x9C", 4, u"A\uD55C", 2, 0},
      {CP_UTF8, MB_ERR_INVALID_CHARS, "e\xCC\x81\xF0\x9F\x98\x80", 7, u"e\u0301\U0001F600", 4, 0},
      {CP_UTF8, 0, "ab", -1, std::u16string(u"ab\0", 3), 3, 0},
      {CP_UTF8, 0, "a\xFF" "b", 3, u"a\uFFFDb", 3, 0},
      {CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF" "b", 3, u"", 0, ERROR_NO_UNICODE_TRANSLATION},
      {CP_UTF8, MB_ERR_INVALID_CHARS, "\xED\xA0\x80", 3, u"", 0, ERROR_NO_UNICODE_TRANSLATION},  // a surrogate
      {CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3", 1, u"", 0, ERROR_NO_UNICODE_TRANSLATION},  // cut short
      {CP_ACP, 0, "\xC7\xD1", 2, u"\uD55C", 1, 0},  // code page 949
      {CP_UTF8, 0, "", 0, u"", 0, ERROR_INVALID_PARAMETER},
      {12345, 0, "a", 1, u"", 0, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Success is expected to leave the last error alone, so it must be 0 beforehand for the
    // comparison to hold.
    SetLastError(0);
    const int needed = MultiByteToWideChar(c.codePage, c.flags, c.bytes.c_str(), c.count, nullptr, 0);
    EXPECT_EQ(needed, c.result);
    EXPECT_EQ(GetLastError(), c.error);
    if (c.result == 0) continue;
    // Filled with a letter, so a unit the conversion left unwritten shows up.
    std::u16string out(size_t(needed), u'x');
    EXPECT_EQ(MultiByteToWideChar(c.codePage, c.flags, c.bytes.c_str(), c.count, out.data(), needed), needed);
    EXPECT_EQ(out, c.expected);
    // With one unit needed, the shortened size would be 0, which asks for the size again and does
    // not fail.
    if (needed > 1) {
      SetLastError(0);
      EXPECT_EQ(MultiByteToWideChar(c.codePage, c.flags, c.bytes.c_str(), c.count, out.data(), needed - 1), 0);
      EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    }
  }
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, 1, nullptr, 0), 0);
}

}  // namespace
}  // namespace tw::test
