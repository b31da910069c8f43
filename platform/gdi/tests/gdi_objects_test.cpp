// Object ownership, stale handles, stock defaults, GetObject and GetDeviceCaps.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "canvas.h"
#include "runtime/faults.h"
#include "runtime/settings.h"
#include "runtime/trace.h"

namespace tw::test {

namespace {

using tw::test::Canvas;
using tw::test::DibHeader;

TEST(GdiObjects, NewDcHoldsTheStockDefaultsAndSelectObjectReturnsWhatItReplaces) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));

  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // Each call hands back the object it pushes out: stock for red, red for blue, blue for stock.
  // After the third, the DC holds neither brush, which is what lets both deletes below succeed.
  EXPECT_EQ(SelectObject(dc, red), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, blue), red);
  EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), blue);
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_TRUE(DeleteObject(blue));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjects, DeleteObjectRefusesWhatADcHoldsAndStaleHandlesFail) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontW(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, u"Arial");
  ASSERT_NE(font, nullptr);
  HGDIOBJ oldFont = SelectObject(dc, font);
  // The refusal must leave the handle alive: the next line still gets `font` back from
  // SelectObject, and the delete after that succeeds.
  EXPECT_FALSE(DeleteObject(font));            // still selected
  EXPECT_EQ(SelectObject(dc, oldFont), font);  // selected out again
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(font));                  // stale
  EXPECT_EQ(SelectObject(dc, font), nullptr);        // stale
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), oldFont);  // nothing changed

  // Deleting the DC first frees what it held.
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  // The brush is left selected on purpose. DeleteObject refuses it while the DC lives, and accepts
  // it once DeleteDC has ended the hold.
  SelectObject(dc, brush);
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteDC(dc));  // stale DC
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), 0);
  EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
}

TEST(GdiObjects, ABitmapLivesInOneDcAtATime) {
  Canvas a(2, 2);
  HDC other = CreateCompatibleDC(nullptr);
  // Canvas has already selected its bitmap into its own DC, so a second DC is refused and keeps
  // what it had.
  EXPECT_EQ(SelectObject(other, a.bitmap), nullptr);
  HBITMAP spare = CreateCompatibleBitmap(nullptr, 2, 2);
  HGDIOBJ defaultBitmap = SelectObject(other, spare);
  EXPECT_NE(defaultBitmap, nullptr);
  // The default bitmap goes back in first, because `spare` cannot be deleted while `other` holds
  // it.
  EXPECT_EQ(SelectObject(other, defaultBitmap), spare);
  EXPECT_TRUE(DeleteObject(spare));
  EXPECT_TRUE(DeleteDC(other));
}

TEST(GdiObjects, LiveCountReturnsToWhereItWasAndTheRefusalIsTraced) {
  const std::string path = ::testing::TempDir() + "gdi_trace.txt";
  ASSERT_TRUE(tw::trace::Open(path));
  // Counts are compared with this starting value, so objects that are already alive elsewhere do
  // not matter.
  const int before = tw::trace::LiveGdi();
  {
    Canvas c(4, 4);
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    SelectObject(c.dc, brush);
    // Three and no more: the bitmap that a new memory DC starts with is not counted, and selecting
    // an object adds nothing.
    EXPECT_EQ(tw::trace::LiveGdi(), before + 3);  // DC, DIB section, brush
    // This refused delete writes the trace line that the loop below looks for.
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
  }
  // Canvas's destructor has run at the end of the block, taking the DC and the section off the
  // count.
  EXPECT_EQ(tw::trace::LiveGdi(), before);
  tw::trace::Close();
  std::ifstream in(path);
  // Both deletes of the brush match by name, and "-> 0" picks the refused one. If no line matches,
  // `refused` stays empty and the search for the reason fails the test.
  std::string line, refused;
  while (std::getline(in, line))
    if (line.find("DeleteObject(HBRUSH#") != std::string::npos && line.find("-> 0") != std::string::npos)
      refused = line;
  EXPECT_NE(refused.find("still selected"), std::string::npos) << refused;
  std::remove(path.c_str());
}

TEST(GdiObjects, GetObjectChecksTheSizeItIsGiven) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAP record{};
  // A new memory DC holds a 1 x 1 monochrome bitmap.
  EXPECT_EQ(GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof record, &record), int{sizeof record});
  EXPECT_EQ(record.bmWidth, 1);
  EXPECT_EQ(record.bmHeight, 1);
  EXPECT_EQ(record.bmBitsPixel, 1);

  BITMAPINFO info = DibHeader(5, -3);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  // A null buffer asks for the size needed. A buffer one byte short gets 0, as does the stale
  // handle further down.
  EXPECT_EQ(GetObjectW(dib, 0, nullptr), int{sizeof(BITMAP)});
  EXPECT_EQ(GetObjectW(dib, sizeof record - 1, &record), 0);
  EXPECT_EQ(GetObjectW(dib, sizeof record, &record), int{sizeof record});
  EXPECT_EQ(record.bmWidth, 5);
  EXPECT_EQ(record.bmHeight, 3);
  // A row is 5 pixels of 4 bytes, so 20. The height of -3 in the header comes back as 3, so the
  // record does not tell a top-down section from a bottom-up one.
  EXPECT_EQ(record.bmWidthBytes, 20);
  EXPECT_EQ(record.bmBitsPixel, 32);
  EXPECT_EQ(record.bmBits, bits);
  EXPECT_TRUE(DeleteObject(dib));
  EXPECT_EQ(GetObjectW(dib, sizeof record, &record), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjects, CompatibleBitmapsTakeTheDepthOfTheDc) {
  HDC dc = CreateCompatibleDC(nullptr);
  // The depth comes from the bitmap the DC holds at the time, not from its kind: the fresh memory
  // DC gives 1 bit, the null DC 32. In the last row a zero width is enough to make the size empty,
  // although the height is 7.
  struct Case { HDC from; int w, h; LONG width, bpp; } cases[] = {
      {dc, 4, 4, 4, 1},        // a fresh memory DC holds a monochrome bitmap
      {nullptr, 4, 4, 4, 32},  // the screen's depth
      {nullptr, 0, 7, 1, 1},   // an empty size gives 1 x 1 monochrome
  };
  for (const Case& c : cases) {
    HBITMAP b = CreateCompatibleBitmap(c.from, c.w, c.h);
    ASSERT_NE(b, nullptr);
    BITMAP record{};
    ASSERT_EQ(GetObjectW(b, sizeof record, &record), int{sizeof record});
    EXPECT_EQ(record.bmWidth, c.width);
    EXPECT_EQ(record.bmBitsPixel, c.bpp);
    DeleteObject(b);
  }
  DeleteDC(dc);
}

TEST(GdiObjects, MonochromeBitmapsHoldOnlyBlackAndWhite) {
  HDC dc = CreateCompatibleDC(nullptr);
  // This has to be made while the DC still holds its monochrome default, since the depth is taken
  // from there.
  HBITMAP mono = CreateCompatibleBitmap(dc, 4, 1);  // like the DC's default bitmap: 1 bit a pixel
  HGDIOBJ old = SelectObject(dc, mono);
  const COLORREF colours[4] = {RGB(250, 240, 230), RGB(20, 30, 10), RGB(255, 0, 255), RGB(0, 255, 0)};
  for (int x = 0; x < 4; ++x) SetPixel(dc, x, 0, colours[x]);
  // The choice is not a plain average of the channels: magenta adds up to 510 and turns black,
  // while green adds up to 255 and turns white.
  const COLORREF expected[4] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dc, x, 0), expected[x]) << x;
  SelectObject(dc, old);
  DeleteObject(mono);
  DeleteDC(dc);
}

TEST(GdiObjects, CreateDibSectionFailsWhenTheFaultIsInjectedOrTheFormatIsNotSupported) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info = DibHeader(4, -4);
  // A non-null start value makes it visible that a failed call sets the pointer to null.
  void* bits = reinterpret_cast<void*>(1);
  tw::settings::Mutable().faults = {{"CreateDIBSection", 0}};
  tw::faults::Reset();
  EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  // The fault is taken away before the format checks, so that the nulls below come from the
  // header. Reset follows each change of the list.
  tw::settings::Mutable().faults.clear();
  tw::faults::Reset();

  info.bmiHeader.biBitCount = 24;
  EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  // The depth is put right again before the width is broken, so each failure has a single cause.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biWidth = 0;
  EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(CreateDIBSection(dc, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  DeleteDC(dc);
}

TEST(GdiObjects, LogPixelsFollowTheSettings) {
  HDC dc = CreateCompatibleDC(nullptr);
  // The settings are shared by the whole process, so the old value is put back after the loop. The
  // DC is older than each change, which shows that the caps are read from the settings at the call
  // and not stored when the DC is made.
  const int saved = tw::settings::Get().dpi;
  for (int dpi : {96, 120, 144}) {
    tw::settings::Mutable().dpi = dpi;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), dpi);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), dpi);
  }
  tw::settings::Mutable().dpi = saved;
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), tw::settings::Get().screenWidth);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), tw::settings::Get().screenHeight);
  // This describes the display and not the selected bitmap, which is monochrome in this fresh DC.
  // A handle that is no DC gets 0.
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(reinterpret_cast<HDC>(0x1234), LOGPIXELSY), 0);
  DeleteDC(dc);
}

TEST(GdiObjects, RestoreDcBringsBackAttributesAndSelections) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(5, 6, 7));
  // SaveDC returns the depth of the stack. A negative argument to RestoreDC counts back from the
  // newest state, so -1 returns to the second save with text colour 1,1,1; a positive one names a
  // level, so 1 returns to the state before the brush was selected.
  EXPECT_EQ(SaveDC(dc), 1);
  SelectObject(dc, brush);
  SetTextColor(dc, RGB(1, 1, 1));
  EXPECT_EQ(SaveDC(dc), 2);
  SetTextColor(dc, RGB(2, 2, 2));
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
  EXPECT_TRUE(RestoreDC(dc, 1));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_FALSE(RestoreDC(dc, 1));  // nothing saved any more
  // This succeeds because the restore took the brush out of the DC.
  EXPECT_TRUE(DeleteObject(brush));
  DeleteDC(dc);
}

}  // namespace

}  // namespace tw::test
