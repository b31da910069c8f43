// atlas_font run headless: antialiased magenta text on blue, its first cell at (20, 20) of the
// 640 x 480 back buffer as Present scales it into the 724 x 541 client area.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "quads/tests/test_device.h"
#include "tests/support/program_run.h"

namespace tw::test {
namespace {

TEST(AtlasFontProgram, ShowsAntialiasedMagentaTextOnBlueFromTwentyTwenty) {
  const std::string png = TempPath("atlas_font.png");
  RunResult run = RunProgram("atlas_font", "wait 100; capture " + png);
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  Image image;
  ASSERT_TRUE(ReadPng(png, &image));
  ASSERT_EQ(image.width, 724);
  ASSERT_EQ(image.height, 541);

  int left = image.width, top = image.height, right = -1, bottom = -1, partial = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.At(x, y);
      uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      ASSERT_EQ(g, 0u) << x << "," << y;  // magenta blended over blue never has green
      ASSERT_EQ(b, 255u) << x << "," << y;
      if (r == 0) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      if (r < 255) ++partial;
    }
  const double sx = 724.0 / 640.0, sy = 541.0 / 480.0;
  EXPECT_GE(left, static_cast<int>(20 * sx));  // nothing left of or above the first cell
  EXPECT_GE(top, static_cast<int>(20 * sy));
  EXPECT_LE(left, static_cast<int>(24 * sx));  // 's' starts within its cell
  EXPECT_LE(top, static_cast<int>(32 * sy));
  EXPECT_LT(bottom, static_cast<int>(45 * sy));  // one line of a 21-pixel font
  EXPECT_GT(right - left, 100);                  // twelve glyphs
  EXPECT_GT(partial, 50);                        // antialiased edges

  auto fonts = TraceCalls(run.trace, "CreateFontA(");
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(TraceArgs(fonts[0]).at(0), -21) << fonts[0];
  auto draws = TraceCalls(run.trace, "IDirect3DDevice9::DrawPrimitive(");
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(TraceArgs(draws[0]).at(2), 24);  // "sfsf....asdf ": 12 glyphs, the space draws nothing
  EXPECT_NE(run.trace.back().find("live-gdi=0 live-com=0"), std::string::npos) << run.trace.back();
}

// With the window sized so that the client area is the back buffer's 640 x 480, Present copies one
// to one and every pixel can be predicted: each character's cell as GDI rasterises it alone (white
// on black, ETO_OPAQUE, Arial at -21), laid edge to edge from (20, 20); its coverage in 16 steps is
// the alpha with which magenta is blended over blue, and coverage below 1/16 is not drawn at all.
TEST(AtlasFontProgram, EveryPixelIsTheCellCoverageBlendedMagentaOverBlue) {
  const std::string png = TempPath("atlas_font_one_to_one.png");
  RunResult run = RunProgram("atlas_font", "resize 656 519; invalidate; wait 10; capture " + png);
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  Image image;
  ASSERT_TRUE(ReadPng(png, &image));
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);

  // The expected red channel of every pixel: coverage / 16 * 17, from the cells drawn one by one.
  std::vector<int> red(640 * 480, 0);
  constexpr int kCell = 64;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kCell;
  info.bmiHeader.biHeight = -kCell;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* memory = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  HFONT font = CreateFontA(-21, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, 0);
  const DWORD* pixels = static_cast<const DWORD*>(memory);
  int x = 20;
  for (const char* p = "sfsf....asdf "; *p; ++p) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, p, 1, &size);
    ASSERT_LE(size.cx, kCell);
    ASSERT_LE(size.cy, kCell);
    std::memset(memory, 0x55, kCell * kCell * 4);  // the opaque cell must overwrite everything in it
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, nullptr, p, 1, nullptr);
    for (int j = 0; j < size.cy; ++j)
      for (int i = 0; i < size.cx; ++i) red[(20 + j) * 640 + x + i] = ((pixels[j * kCell + i] & 0xFF) >> 4) * 17;
    x += size.cx;
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);

  int inked = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint32_t p = image.At(x, y);
      ASSERT_EQ(p & 0x00FFFF, 0x0000FFu) << x << "," << y;  // no green, full blue
      ASSERT_LE(std::abs(static_cast<int>(p >> 16) - red[y * 640 + x]), 1) << x << "," << y;
      inked += red[y * 640 + x] != 0;
    }
  EXPECT_GT(inked, 200);
}

TEST(AtlasFontProgram, RunsOnWhenItsDrawObjectsCannotBeMade) {
  for (const char* fault : {"CreateTexture", "CreateVertexBuffer", "Lock"}) {
    const std::string png = TempPath(std::string("atlas_font_") + fault + ".png");
    RunResult run = RunProgram("atlas_font", "wait 100; capture " + png, {std::string("TEXTWAYS_FAIL=") + fault});
    ASSERT_EQ(run.exitCode, 0) << fault << run.errorText;
    Image image;
    ASSERT_TRUE(ReadPng(png, &image)) << fault;
    int ink = 0;  // without an atlas, draw objects or a locked buffer, no glyph shows
    for (uint32_t p : image.pixels) ink += p != 0x0000FFu;
    EXPECT_EQ(ink, 0) << fault;
  }
}

}  // namespace
}  // namespace tw::test
