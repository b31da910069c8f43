// Exact pixels of fills, blits, ellipses and the screen DC.
#include <gtest/gtest.h>

#include <windows.h>

#include "canvas.h"
#include "gdi/display_dc.h"
#include "display/screen.h"
#include "runtime/counters.h"
#include "user/input.h"

namespace tw::test {

namespace {

using tw::test::Canvas;
using tw::test::DibHeader;

constexpr uint32_t kKey = 0x00FF00FF;

void Fill(HDC dc, RECT r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

TEST(GdiDrawing, DibSectionRowsFollowTheSignOfTheHeight) {
  for (bool topDown : {true, false}) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = DibHeader(3, topDown ? -2 : 2);
    void* memory = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    auto* bits = static_cast<uint32_t*>(memory);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bits[i], 0u) << "a new section is zeroed";
    HGDIOBJ old = SelectObject(dc, dib);
    Fill(dc, {0, 0, 3, 1}, RGB(0x11, 0x22, 0x33));  // image row 0
    const uint32_t* row0 = topDown ? bits : bits + 3;
    const uint32_t* row1 = topDown ? bits + 3 : bits;
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(row0[x], 0x00112233u) << (topDown ? "top-down" : "bottom-up");
      EXPECT_EQ(row1[x], 0u);
    }
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
  }
}

TEST(GdiDrawing, FillRectCoversLeftAndTopButNotRightAndBottomAndWritesAlphaZero) {
  Canvas c(5, 4, 0xFF000000u);
  Fill(c.dc, {1, 1, 3, 3}, RGB(255, 0, 255));
  Fill(c.dc, {4, -5, 20, 2}, RGB(0, 0, 255));  // partly outside: clipped at the bitmap
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      uint32_t expected = 0xFF000000u;
      if (x >= 1 && x < 3 && y >= 1 && y < 3) expected = kKey;
      if (x == 4 && y < 2) expected = 0x000000FFu;
      EXPECT_EQ(c.At(x, y), expected) << x << "," << y;
    }
}

TEST(GdiDrawing, BitBltCopiesExactlyAndClipsAtBothBitmaps) {
  Canvas src(4, 4), dst(4, 4, 0x00ABCDEF);
  for (int i = 0; i < 16; ++i) src.bits[i] = 0xFF000000u | static_cast<uint32_t>(i);
  EXPECT_TRUE(BitBlt(dst.dc, 2, 1, 4, 4, src.dc, 1, 0, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint32_t expected = 0x00ABCDEF;
      int sx = x - 2 + 1, sy = y - 1;
      if (x >= 2 && y >= 1 && sx < 4) expected = 0xFF000000u | static_cast<uint32_t>(sy * 4 + sx);
      EXPECT_EQ(dst.At(x, y), expected) << x << "," << y;
    }
  // Within one bitmap the source is read before it is overwritten.
  EXPECT_TRUE(BitBlt(src.dc, 1, 0, 3, 1, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(src.At(0, 0), 0xFF000000u);
  EXPECT_EQ(src.At(1, 0), 0xFF000000u);
  EXPECT_EQ(src.At(3, 0), 0xFF000002u);
  EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

// A compatible bitmap may keep its rows waiting for a colour (new, or filled whole) until a call
// draws in them: what the blits read from it must be what a DIB section drawn the same way holds.
// The pixels GDI writes, as its counter adds them up: fills and shapes by the pixels inside the
// clip, text by its glyphs' visible boxes, a whole memory bitmap's fill (recorded as a colour) by
// the bitmap's size; blits are counted apart.
TEST(GdiDrawing, PixelsFilledCountWhatFillsShapesAndTextWrite) {
  struct Case {
    const char* what;
    bool compatible;  // a compatible bitmap (whose whole fill is recorded) rather than a DIB section
    void (*draw)(HDC dc);
    uint64_t least, most;
  };
  const Case cases[] = {
      {"a fill inside", false, [](HDC dc) { Fill(dc, {2, 3, 12, 8}, RGB(1, 2, 3)); }, 50, 50},
      {"a fill cut by the bitmap's edges", false, [](HDC dc) { Fill(dc, {-5, -5, 50, 50}, RGB(1, 2, 3)); }, 240, 240},
      {"a whole compatible bitmap, recorded as its colour", true, [](HDC dc) { Fill(dc, {0, 0, 20, 12}, RGB(9, 9, 9)); }, 240, 240},
      {"an ellipse", false, [](HDC dc) { Ellipse(dc, 0, 0, 10, 6); }, 20, 60},
      {"a transparent glyph", false,
       [](HDC dc) {
         SetBkMode(dc, TRANSPARENT);
         TextOutW(dc, 1, 1, u"W", 1);
       },
       10, 240},
      {"a blit", false,
       [](HDC dc) {
         Canvas source(20, 12, 0x00FF0000);
         BitBlt(dc, 0, 0, 20, 12, source.dc, 0, 0, SRCCOPY);
       },
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(20, 12, 0);
    HDC dc = canvas.dc;
    HBITMAP compatible = nullptr;
    HGDIOBJ kept = nullptr;
    if (c.compatible) {
      compatible = CreateCompatibleBitmap(canvas.dc, 20, 12);
      kept = SelectObject(dc, compatible);
    }
    const uint64_t before = counters::Current().gdiPixelsFilled;
    c.draw(dc);
    const uint64_t filled = counters::Current().gdiPixelsFilled - before;
    EXPECT_GE(filled, c.least);
    EXPECT_LE(filled, c.most);
    if (compatible) {
      SelectObject(dc, kept);
      DeleteObject(compatible);
    }
  }
}

TEST(GdiDrawing, CompatibleBitmapShowsWhatADibSectionDrawnTheSameWayShows) {
  constexpr int kWidth = 20, kHeight = 12;
  struct Case {
    const char* name;
    void (*draw)(HDC dc);
  };
  auto fillAll = [](HDC dc, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all = {-3, -1, kWidth + 5, kHeight};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  };
  static decltype(fillAll) fill = fillAll;
  const Case cases[] = {
      {"new", [](HDC) {}},
      {"filled whole", [](HDC dc) { fill(dc, RGB(20, 20, 100)); }},
      {"filled whole with the key", [](HDC dc) { fill(dc, RGB(255, 0, 255)); }},
      {"filled whole, then text", [](HDC dc) {
         fill(dc, RGB(20, 20, 100));
         TextOutW(dc, 2, 3, u"Fj", 2);
       }},
      {"filled in part, then whole, then in part", [](HDC dc) {
         HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
         RECT part = {3, 2, 9, 7};
         FillRect(dc, &part, brush);
         fill(dc, RGB(255, 0, 255));
         part = {5, 8, 16, 10};
         FillRect(dc, &part, brush);
         DeleteObject(brush);
       }},
  };
  for (const Case& c : cases)
    for (bool keyed : {false, true}) {  // a bitmap of its own for each blit: the first reader writes its rows
      SCOPED_TRACE(c.name);
      Canvas dib(kWidth, kHeight, 0);
      HDC memory = CreateCompatibleDC(dib.dc);
      HBITMAP compatible = CreateCompatibleBitmap(dib.dc, kWidth, kHeight);
      ASSERT_NE(compatible, nullptr);
      HGDIOBJ old = SelectObject(memory, compatible);
      c.draw(dib.dc);
      c.draw(memory);
      Canvas fromDib(kWidth + 4, kHeight + 2, 0x00101010), fromCompatible(kWidth + 4, kHeight + 2, 0x00101010);
      if (keyed) {
        EXPECT_TRUE(TransparentBlt(fromDib.dc, 1, 1, kWidth, kHeight, dib.dc, 0, 0, kWidth, kHeight, RGB(255, 0, 255)));
        EXPECT_TRUE(TransparentBlt(fromCompatible.dc, 1, 1, kWidth, kHeight, memory, 0, 0, kWidth, kHeight,
                                   RGB(255, 0, 255)));
      } else {
        EXPECT_TRUE(BitBlt(fromDib.dc, 1, 1, kWidth, kHeight, dib.dc, 0, 0, SRCCOPY));
        EXPECT_TRUE(BitBlt(fromCompatible.dc, 1, 1, kWidth, kHeight, memory, 0, 0, SRCCOPY));
      }
      EXPECT_EQ(fromCompatible.Pixels(), fromDib.Pixels()) << (keyed ? "TransparentBlt" : "BitBlt");
      SelectObject(memory, old);
      DeleteObject(compatible);
      DeleteDC(memory);
    }
}

TEST(GdiDrawing, TransparentBltSkipsTheKeyAndStretches) {
  Canvas src(2, 2, kKey), dst(4, 4, 0x00101010);
  src.bits[1] = 0x0000FF00;  // (1, 0) green
  src.bits[2] = 0x01FF00FF;  // (0, 1): key colour with a top byte: still the key
  EXPECT_TRUE(TransparentBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, RGB(255, 0, 255)));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(dst.At(x, y), (x >= 2 && y < 2) ? 0x0000FF00u : 0x00101010u) << x << "," << y;
}

TEST(GdiDrawing, OneToOneTransparentBltSkipsTheKeyInEveryColumn) {
  // Nine columns (more than a block of four and a remainder), the key in scattered places, also
  // with a top byte; the others land whole (a DIB section keeps the top byte), at an offset.
  Canvas src(9, 2, 0), dst(12, 3, 0x00101010);
  for (int i = 0; i < 18; ++i) src.bits[i] = (i % 3 == 1) ? (i % 2 ? 0x7FFF00FFu : kKey) : 0xA0000000u | uint32_t(i * 0x0A0B0C);
  EXPECT_TRUE(TransparentBlt(dst.dc, 2, 1, 9, 2, src.dc, 0, 0, 9, 2, RGB(255, 0, 255)));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 12; ++x) {
      uint32_t want = 0x00101010u;
      if (x >= 2 && x < 11 && y >= 1) {
        uint32_t s = src.At(x - 2, y - 1);
        if ((s & 0x00FFFFFFu) != kKey) want = s;
      }
      EXPECT_EQ(dst.At(x, y), want) << x << "," << y;
    }
}

TEST(GdiDrawing, EllipseStaysInsideItsBoxWithPenOutlineAndBrushFill) {
  constexpr uint32_t kBg = 0x00123456;
  Canvas c(14, 12, kBg);
  EXPECT_TRUE(Ellipse(c.dc, 2, 1, 12, 11));  // default pen (black) and brush (white)
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 14; ++x) {
      uint32_t p = c.At(x, y);
      bool inBox = x >= 2 && x < 12 && y >= 1 && y < 11;
      if (!inBox) {
        EXPECT_EQ(p, kBg) << x << "," << y;
      }
      EXPECT_TRUE(p == kBg || p == 0u || p == 0x00FFFFFFu) << x << "," << y;
      EXPECT_EQ(p, c.At(13 - x, y)) << "mirror of " << x << "," << y;
    }
  EXPECT_EQ(c.At(2, 1), kBg);                  // the box's corners are outside the ellipse
  EXPECT_EQ(c.At(11, 10), kBg);
  EXPECT_EQ(c.At(6, 6), 0x00FFFFFFu);          // brush inside
  EXPECT_EQ(c.At(2, 6), 0u);                   // pen at the left and top extremes
  EXPECT_EQ(c.At(6, 1), 0u);
  EXPECT_EQ(c.At(6, 10), 0u);

  // A null brush leaves the inside alone; a wide coloured pen draws a thicker outline.
  c.Fill(kBg);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(c.dc, pen);
  HGDIOBJ oldBrush = SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  Ellipse(c.dc, 2, 1, 12, 11);
  EXPECT_EQ(c.At(6, 6), kBg);
  EXPECT_EQ(c.At(2, 6), 0x00FF0000u);
  EXPECT_EQ(c.At(3, 6), 0x00FF0000u);
  EXPECT_EQ(c.At(4, 6), kBg);
  SelectObject(c.dc, oldPen);
  SelectObject(c.dc, oldBrush);
  DeleteObject(pen);
}

TEST(GdiDrawing, HugeCoordinatesTouchOnlyTheBitmap) {
  Canvas src(3, 3, 0x00000001), dst(3, 3, 0x00000002);
  const int big = 1 << 29;
  EXPECT_TRUE(Ellipse(dst.dc, -big, -big, big, big));
  EXPECT_EQ(dst.At(1, 1), 0x00FFFFFFu);  // deep inside the huge ellipse: the brush
  dst.Fill(2);
  EXPECT_TRUE(BitBlt(dst.dc, -big, -big, 2 * big, 2 * big, src.dc, -big, -big, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 3, 3, src.dc, 0, 0, big, big, SRCCOPY));
  for (uint32_t p : dst.Pixels()) EXPECT_EQ(p, 1u);
}

TEST(GdiDrawing, ScreenDcDrawsIntoTheScreenWithoutAlphaAndWithinThePaintClip) {
  tw::display::Screen& screen = tw::display::Screen::Instance();
  screen.Reset(16, 8);
  const uint32_t desktop = screen.Row(0)[0];
  HDC dc = tw::gdi::CreateDisplayDc(nullptr);
  ASSERT_NE(dc, nullptr);

  Canvas src(4, 4, 0xFF00FF00u);  // opaque green, alpha set as a colour-key conversion leaves it
  BitBlt(dc, 1, 1, 4, 4, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(screen.Row(1)[1], 0x0000FF00u);
  EXPECT_EQ(screen.Row(0)[1], desktop);

  std::vector<RECT> paint = {{8, 0, 10, 8}, {12, 2, 14, 4}};  // a paint region of two rectangles
  tw::gdi::SetDisplayDcPaintClip(dc, &paint);
  Fill(dc, {0, 0, 16, 8}, RGB(0, 0, 255));
  EXPECT_EQ(screen.Row(3)[8], 0x000000FFu);
  EXPECT_EQ(screen.Row(3)[9], 0x000000FFu);
  EXPECT_EQ(screen.Row(3)[10], desktop);
  EXPECT_EQ(screen.Row(3)[11], desktop);  // inside the region's bounds, outside both rectangles
  EXPECT_EQ(screen.Row(3)[12], 0x000000FFu);
  EXPECT_EQ(screen.Row(1)[12], desktop);
  EXPECT_EQ(screen.Row(3)[2], 0x0000FF00u);
  tw::gdi::SetDisplayDcPaintClip(dc, nullptr);

  // The screen is a source too.
  Canvas back(2, 1);
  BitBlt(back.dc, 0, 0, 2, 1, dc, 8, 3, SRCCOPY);
  EXPECT_EQ(back.At(0, 0), 0x000000FFu);
  EXPECT_FALSE(DeleteDC(dc));  // a display DC is not the program's to delete
  tw::gdi::DeleteDisplayDc(dc);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
}

}  // namespace

namespace {

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// A window's DC draws at its client origin on the screen and nowhere a cover hides.
TEST(GdiDrawing, WindowDcDrawsAtTheClientOriginExceptUnderACover) {
  tw::display::Screen& screen = tw::display::Screen::Instance();
  screen.Reset(400, 300);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_CLASSDC;
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"GdiTestWindow";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND window = CreateWindowExW(0, u"GdiTestWindow", u"gdi", WS_OVERLAPPEDWINDOW, 20, 10, 216, 139, nullptr,
                                nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  const int cx = 20 + 8, cy = 10 + 31;  // the client origin on the screen

  tw::user::input::Cover(RECT{0, 0, 5, 5});
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  RECT r{0, 0, 20, 10};
  FillRect(dc, &r, brush);
  EXPECT_EQ(screen.Row(cy + 6)[cx + 6], 0x000000FFu);
  EXPECT_EQ(screen.Row(cy + 9)[cx + 19], 0x000000FFu);
  EXPECT_NE(screen.Row(cy + 10)[cx + 19], 0x000000FFu);
  EXPECT_NE(screen.Row(cy + 2)[cx + 2], 0x000000FFu) << "covered";
  RECT outside{-5, -5, 300, 0};  // above the client area: the frame is not the client's to draw on
  FillRect(dc, &outside, brush);
  EXPECT_NE(screen.Row(cy - 1)[cx + 50], 0x000000FFu);
  tw::user::input::Uncover();
  ReleaseDC(window, dc);
  DeleteObject(brush);
  DestroyWindow(window);
  UnregisterClassW(u"GdiTestWindow", wc.hInstance);
}

}  // namespace

}  // namespace tw::test
