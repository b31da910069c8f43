/*
 * Checks how invalid areas of a window turn into WM_PAINT, what BeginPaint reports and clips to,
 * and which pixels change when the window is covered, resized or hidden. The fixture gives each
 * test a fresh platform with one shown, already updated window; the tests then invalidate, cover
 * or resize it and read the outcome from the message queue, GetUpdateRect, the shared recorder or
 * the screen's pixels. Expected numbers rest on a 640 by 480 window at (100, 100), whose client
 * area starts at screen (108, 131) and measures 624 by 441.
 */
#include <gtest/gtest.h>

#include "display/screen.h"
#include "user/input.h"
#include "user/tests/test_window.h"
#include "user/user_internal.h"
#include "user/window_manager.h"

namespace tw::test {

namespace input = user::input;
using user::kCoverColor;
namespace {

using test::Recording;

class Painting : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetPlatform();
    ASSERT_NE(test::RegisterTestClass(), 0);
    hwnd = test::CreateTestWindow();
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    UpdateWindow(hwnd);
    // Drops the messages of creation and first paint, so a test sees only what it causes itself.
    Recording().Clear();
  }
  void TearDown() override {
    DestroyWindow(hwnd);
    UnregisterClassW(u"D3D Tutorial", GetModuleHandleW(nullptr));
  }
  // Takes the next message off the queue whatever it is, so a false result may have used up
  // another message. A WM_PAINT comes back on the next call while the region stays invalid.
  bool NextIsPaint() {
    MSG m;
    return PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) && m.message == WM_PAINT && m.hwnd == hwnd;
  }
  // Client (0, 0) is screen (108, 131): the window's corner (100, 100) plus a frame of 8 on the
  // left and 31 on top.
  uint32_t ClientPixel(int x, int y) { return display::Screen::Instance().Row(131 + y)[108 + x]; }
  HWND hwnd = nullptr;
};

TEST_F(Painting, PaintIsPendingUntilValidated) {
  EXPECT_FALSE(NextIsPaint());  // UpdateWindow's WM_PAINT went to the default procedure
  RECT r = {10, 20, 30, 40};
  InvalidateRect(hwnd, &r, FALSE);
  EXPECT_TRUE(NextIsPaint());
  EXPECT_TRUE(NextIsPaint());  // not removed by being taken: still invalid
  RECT u;
  EXPECT_TRUE(GetUpdateRect(hwnd, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.bottom, 40);
  ValidateRect(hwnd, nullptr);
  EXPECT_FALSE(NextIsPaint());
  EXPECT_FALSE(GetUpdateRect(hwnd, &u, FALSE));
}

TEST_F(Painting, BeginPaintReportsTheRegionAndValidatesIt) {
  RECT a = {10, 20, 30, 40}, b = {50, 5, 60, 25};
  InvalidateRect(hwnd, &a, FALSE);
  InvalidateRect(hwnd, &b, FALSE);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  EXPECT_NE(dc, nullptr);
  EXPECT_EQ(ps.hdc, dc);
  EXPECT_EQ(ps.rcPaint.left, 10);
  EXPECT_EQ(ps.rcPaint.top, 5);
  EXPECT_EQ(ps.rcPaint.right, 60);
  EXPECT_EQ(ps.rcPaint.bottom, 40);
  EXPECT_FALSE(ps.fErase);
  EXPECT_TRUE(Recording().Names().empty());  // no erase was asked for
  EXPECT_TRUE(EndPaint(hwnd, &ps));
  EXPECT_FALSE(NextIsPaint());

  // With erase: WM_ERASEBKGND from BeginPaint; no class brush, so the program is told to erase.
  InvalidateRect(hwnd, nullptr, TRUE);
  BeginPaint(hwnd, &ps);
  EXPECT_EQ(Recording().Names(), (std::vector<UINT>{WM_ERASEBKGND}));
  EXPECT_TRUE(ps.fErase);
  EXPECT_EQ(ps.rcPaint.right, 624);
  EXPECT_EQ(ps.rcPaint.bottom, 441);
  EndPaint(hwnd, &ps);
}

TEST_F(Painting, ValidatingPartOfTheRegionShrinksItOnlyAlongAWholeSide) {
  RECT all = {0, 0, 100, 100};
  InvalidateRect(hwnd, &all, FALSE);
  RECT top = {0, 0, 100, 30};
  // The band spans the full width, so what is left is one rectangle starting at y = 30.
  ValidateRect(hwnd, &top);
  RECT u;
  ASSERT_TRUE(GetUpdateRect(hwnd, &u, FALSE));
  EXPECT_EQ(u.top, 30);
  RECT middle = {40, 40, 60, 60};
  // This cuts a hole with pieces left on all four sides, so the bounds stay (0, 30, 100, 100).
  ValidateRect(hwnd, &middle);
  ASSERT_TRUE(GetUpdateRect(hwnd, &u, FALSE));
  EXPECT_EQ(u.top, 30);
  EXPECT_EQ(u.right, 100);
  RECT beyond = {-10, -10, 200, 200};
  ValidateRect(hwnd, &beyond);
  EXPECT_FALSE(GetUpdateRect(hwnd, &u, FALSE));
}

TEST_F(Painting, UncoveredPartShowsTheCoverUntilPainted) {
  display::Screen::Instance().Fill({108, 131, 108 + 624, 131 + 441}, 0x00123456);  // the program's frame
  RECT cover = {10, 10, 50, 40};
  input::Cover(cover);
  EXPECT_EQ(ClientPixel(10, 10), kCoverColor);
  EXPECT_EQ(ClientPixel(49, 39), kCoverColor);
  EXPECT_EQ(ClientPixel(50, 39), 0x00123456u);
  std::vector<RECT> visible = display::VisibleClientRects(hwnd);
  // The hole lies clear of the client's edges, which leaves one band on each side of it.
  EXPECT_EQ(visible.size(), 4u);
  for (const RECT& r : visible) {
    // The cover in screen coordinates: 108 + 10, 131 + 10, 108 + 50 and 131 + 40.
    RECT cut = {118, 141, 158, 171};
    EXPECT_TRUE(r.right <= cut.left || r.left >= cut.right || r.bottom <= cut.top || r.top >= cut.bottom);
  }
  EXPECT_FALSE(NextIsPaint());  // covering tells the program nothing

  input::Uncover();
  EXPECT_EQ(ClientPixel(10, 10), kCoverColor);  // what the cover left
  ASSERT_EQ(display::VisibleClientRects(hwnd).size(), 1u);
  RECT u;
  ASSERT_TRUE(GetUpdateRect(hwnd, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.top, 10);
  EXPECT_EQ(u.right, 50);
  EXPECT_EQ(u.bottom, 40);

  // A program that validates without painting keeps the cover's pixels; one that paints replaces them.
  ASSERT_TRUE(NextIsPaint());
  ValidateRect(hwnd, nullptr);
  EXPECT_EQ(ClientPixel(10, 10), kCoverColor);
  // The validation ended the first request, so a second cover and uncover is needed to make the
  // area invalid again.
  input::Cover(cover);
  input::Uncover();
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  // rcPaint is in client coordinates and Fill takes screen ones, hence the added 108 and 131.
  display::Screen::Instance().Fill({108 + ps.rcPaint.left, 131 + ps.rcPaint.top, 108 + ps.rcPaint.right,
                                 131 + ps.rcPaint.bottom}, 0x00123456);
  EndPaint(hwnd, &ps);
  EXPECT_EQ(ClientPixel(10, 10), 0x00123456u);
  EXPECT_FALSE(NextIsPaint());
}

// Fills the whole client area through `dc` (drawing lands only where its clip allows).
void FillClient(HDC dc, COLORREF color) {
  RECT all = {0, 0, 624, 441};
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
}

// COLORREF keeps red in the low byte and the screen keeps blue there, so RGB(0, 0, 255), which is
// 0x00FF0000, reads back as 0x000000FF.
constexpr uint32_t kBefore = 0x00123456, kPainted = 0x000000FF;  // RGB(0, 0, 255) as the screen holds it

TEST_F(Painting, BeginPaintClipsToTheUpdateRegionNotItsBounds) {
  // The `painted` points lie inside the update region and the `kept` ones outside. In the first
  // case (30, 30) is within the bounds (10, 10, 50, 50) but in neither rectangle, so clipping to
  // the bounds would fail there.
  struct Case {
    const char* what;
    std::vector<RECT> invalidated, validated;
    std::vector<POINT> painted, kept;
  } cases[] = {
      {"two apart", {{10, 10, 20, 20}, {40, 40, 50, 50}}, {}, {{10, 10}, {19, 19}, {45, 45}}, {{30, 30}, {20, 10}, {45, 20}, {5, 5}}},
      {"a hole validated", {{0, 0, 100, 100}}, {{40, 40, 60, 60}}, {{10, 10}, {39, 50}, {60, 50}, {99, 99}}, {{40, 40}, {59, 59}, {100, 50}}},
      {"an L", {{0, 0, 100, 10}, {0, 0, 10, 100}}, {}, {{99, 0}, {0, 99}, {5, 5}}, {{50, 50}, {10, 10}, {99, 99}}},
  };
  for (const Case& c : cases) {
    display::Screen::Instance().Fill({108, 131, 108 + 624, 131 + 441}, kBefore);
    ValidateRect(hwnd, nullptr);
    for (const RECT& r : c.invalidated) InvalidateRect(hwnd, &r, FALSE);
    for (const RECT& r : c.validated) ValidateRect(hwnd, &r);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    FillClient(dc, RGB(0, 0, 255));
    EndPaint(hwnd, &ps);
    for (POINT p : c.painted) EXPECT_EQ(ClientPixel(p.x, p.y), kPainted) << c.what << " at " << p.x << ", " << p.y;
    for (POINT p : c.kept) EXPECT_EQ(ClientPixel(p.x, p.y), kBefore) << c.what << " at " << p.x << ", " << p.y;
  }
}

// Repeats one check for a class DC, an own DC and a common DC. With a class DC, GetDC returns the
// handle BeginPaint is still using, so its clip has to widen from the update region to the visible
// client area.
TEST_F(Painting, GetDcInsideBeginPaintReachesTheWholeVisibleClientArea) {
  struct Case {
    UINT style;
    const char16_t* name;
  } cases[] = {{CS_CLASSDC, u"D3D Tutorial"}, {CS_OWNDC, u"own"}, {0, u"common"}};
  for (const Case& c : cases) {
    HWND window = hwnd;
    if (c.style != CS_CLASSDC) {
      DestroyWindow(hwnd);
      ASSERT_NE(test::RegisterTestClass(c.style, c.name), 0);
      // Sets the fixture's `hwnd` as well, so TearDown destroys whichever window exists at the
      // end.
      window = hwnd = test::CreateTestWindow(640, 480, c.name);
      ShowWindow(hwnd, SW_SHOWDEFAULT);
      UpdateWindow(hwnd);
    }
    display::Screen::Instance().Fill({108, 131, 108 + 624, 131 + 441}, kBefore);
    RECT cover = {200, 0, 220, 40};
    input::Cover(cover);
    ValidateRect(window, nullptr);
    RECT small = {10, 10, 20, 20};
    InvalidateRect(window, &small, FALSE);
    PAINTSTRUCT ps;
    HDC paintDc = BeginPaint(window, &ps);
    FillClient(paintDc, RGB(0, 255, 0));
    EXPECT_EQ(ClientPixel(15, 15), 0x0000FF00u) << "style " << c.style;
    EXPECT_EQ(ClientPixel(300, 300), kBefore) << "style " << c.style << ": BeginPaint's DC reached outside the update region";
    HDC dc = GetDC(window);
    FillClient(dc, RGB(0, 0, 255));
    EXPECT_EQ(ClientPixel(300, 300), kPainted) << "style " << c.style;
    EXPECT_EQ(ClientPixel(0, 440), kPainted) << "style " << c.style;
    EXPECT_EQ(ClientPixel(210, 20), kCoverColor) << "style " << c.style << ": GetDC's DC drew over the covering window";
    ReleaseDC(window, dc);
    EndPaint(window, &ps);
    input::Uncover();
    ValidateRect(window, nullptr);
    if (c.style != CS_CLASSDC) {
      DestroyWindow(hwnd);
      UnregisterClassW(c.name, GetModuleHandleW(nullptr));
      // Puts back a window of the default class, which stayed registered, because TearDown and the
      // next case expect one.
      hwnd = test::CreateTestWindow();
      ShowWindow(hwnd, SW_SHOWDEFAULT);
      UpdateWindow(hwnd);
    }
  }
}

TEST_F(Painting, ResizeSendsSizeAndInvalidatesOnlyTheNewPart) {
  input::Resize(740, 580);
  std::vector<UINT> names = Recording().Names();
  EXPECT_EQ(names, (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_NCCALCSIZE, WM_NCPAINT,
                                      WM_ERASEBKGND, WM_WINDOWPOSCHANGED, WM_SIZE}));
  // WM_SIZE carries the client size: 740 - 16 = 724 and 580 - 39 = 541.
  EXPECT_EQ(Recording().messages.back().lParam, MAKELPARAM(724, 541));
  RECT r;
  GetClientRect(hwnd, &r);
  EXPECT_EQ(r.right, 724);
  RECT u;
  ASSERT_TRUE(GetUpdateRect(hwnd, &u, FALSE));
  EXPECT_EQ(u.right, 724);
  EXPECT_EQ(u.bottom, 541);
  ValidateRect(hwnd, nullptr);

  // Shrinking leaves nothing to paint; the screen the window gave up is desktop again.
  Recording().Clear();
  input::Resize(640, 480);
  EXPECT_FALSE(GetUpdateRect(hwnd, &u, FALSE));
  // (800, 600) lay in the larger window, which reached (840, 680), and is outside the smaller one,
  // which ends at (740, 580).
  EXPECT_EQ(display::Screen::Instance().Row(600)[800], display::Screen::kDesktopColor);
}

TEST_F(Painting, HiddenWindowsGetNoPaint) {
  ShowWindow(hwnd, SW_HIDE);
  InvalidateRect(hwnd, nullptr, TRUE);
  EXPECT_FALSE(NextIsPaint());
  EXPECT_TRUE(display::VisibleClientRects(hwnd).empty());
  EXPECT_EQ(display::VisibleClientRects(nullptr).size(), 1u);
}

}  // namespace
}  // namespace tw::test
