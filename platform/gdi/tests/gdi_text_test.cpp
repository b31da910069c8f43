// Text: what drawing leaves in the pixels, metrics, extents and DrawText's layout.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>

#include "canvas.h"

namespace tw::test {

namespace {

using tw::test::Canvas;

// Key and text colour are opposite in each channel (FF against 00), so a blend of the two is
// neither, and its red and green add up to about 255.
constexpr uint32_t kKey = 0x00FF00FF;
constexpr uint32_t kGreen = 0x0000FF00;
const char16_t kText[] = u"Korea 한글";
// Five letters, a space and two syllables, without the terminator.
const int kLen = 8;

// A positive height asks for the cell and a negative one for the em. The caller owns the font and
// must select it out before deleting it.
HFONT MakeFont(int height, DWORD quality, const char16_t* face = u"Arial", BOOL italic = FALSE) {
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, italic, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, quality, 0, face);
}

// A key-filled canvas with a font selected and green text; restores and deletes on exit.
struct TextCanvas : Canvas {
  HFONT font;
  HGDIOBJ oldFont;
  TextCanvas(int w, int h, DWORD quality = NONANTIALIASED_QUALITY, int height = 20) : Canvas(w, h, kKey) {
    font = MakeFont(height, quality);
    oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(0, 255, 0));
    // A new DC is OPAQUE with a white background, which would paint cells over the key.
    SetBkMode(dc, TRANSPARENT);
  }
  ~TextCanvas() {
    // This body runs before Canvas's destructor, so the DC is still alive. The old font goes back
    // first because DeleteObject refuses a selected one.
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
  // Measures with the font selected at the moment, which need not be the one the constructor made.
  SIZE Extent(const char16_t* s, int n) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, s, n, &size));
    return size;
  }
};

TEST(GdiText, NonAntialiasedTextLeavesOnlyKeyAndTextColourInsideItsExtent) {
  TextCanvas c(160, 40);
  const int x = 3, y = 4;
  SIZE size = c.Extent(kText, kLen);
  ASSERT_GT(size.cx, 0);
  // The text has to fit the width, or clipping at the canvas would hide pixels drawn past the
  // extent.
  ASSERT_LE(x + size.cx, c.width);
  EXPECT_TRUE(TextOutW(c.dc, x, y, kText, kLen));
  int textPixels = 0;
  for (int py = 0; py < c.height; ++py)
    for (int px = 0; px < c.width; ++px) {
      uint32_t p = c.At(px, py);
      ASSERT_TRUE(p == kKey || p == kGreen) << std::hex << p;
      if (p == kGreen) {
        ++textPixels;
        EXPECT_TRUE(px >= x && px < x + size.cx && py >= y && py < y + size.cy) << px << "," << py;
      }
    }
  // Without this, a call that drew nothing would pass.
  EXPECT_GT(textPixels, 20);
  // Drawing it again over itself changes nothing; an empty string changes nothing.
  std::vector<uint32_t> first = c.Pixels();
  TextOutW(c.dc, x, y, kText, kLen);
  TextOutW(c.dc, 50, 10, kText, 0);
  EXPECT_EQ(c.Pixels(), first);
}

TEST(GdiText, AntialiasedTextBlendsTextColourOverTheDestination) {
  TextCanvas c(160, 40, ANTIALIASED_QUALITY);
  // The same top byte marks the pixels that text left alone, which the loop skips.
  const uint32_t keyWithAlpha = 0xFF000000u | kKey;  // a top byte that text must clear where it draws
  c.Fill(keyWithAlpha);
  TextOutW(c.dc, 2, 2, kText, kLen);
  std::set<uint32_t> colours;
  for (uint32_t p : c.Pixels()) {
    if (p == keyWithAlpha) continue;
    colours.insert(p);
    // At coverage 100 green comes to about 100 and red and blue to about 155, a sum of 255, or 254
    // when rounding takes one.
    uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // cov * green + (255 - cov) * magenta, each channel rounded down: red = blue, red + green = 255
    // or 254.
    EXPECT_EQ(p >> 24, 0u);
    EXPECT_EQ(r, b);
    EXPECT_LE(r + g, 255u);
    EXPECT_GE(r + g, 254u);
  }
  EXPECT_GT(colours.size(), 2u) << "coverage between 0 and 255 shows as blends";
  EXPECT_TRUE(colours.count(kGreen)) << "full coverage is the text colour itself";
}

TEST(GdiText, OpaqueModeFillsTheCellWithTheBackgroundColour) {
  TextCanvas c(160, 40);
  // The cell is the extent: its width by the font's height. Inside it a pixel is either background
  // or text, and outside it the key must survive, so the fill may not spill by even one pixel.
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(255, 255, 0));
  const int x = 5, y = 6;
  SIZE size = c.Extent(kText, kLen);
  TextOutW(c.dc, x, y, kText, kLen);
  for (int py = 0; py < c.height; ++py)
    for (int px = 0; px < c.width; ++px) {
      bool inCell = px >= x && px < x + size.cx && py >= y && py < y + size.cy;
      uint32_t p = c.At(px, py);
      if (inCell)
        EXPECT_TRUE(p == 0x00FFFF00u || p == kGreen) << px << "," << py;
      else
        EXPECT_EQ(p, kKey) << px << "," << py;
    }
}

TEST(GdiText, ExtTextOutOpaqueFillsItsRectangleAndClippedStaysInside) {
  TextCanvas c(60, 30);
  SetBkColor(c.dc, RGB(0, 0, 0));
  RECT r{2, 2, 12, 9};
  // The rectangle is filled although the background mode is TRANSPARENT, since ETO_OPAQUE works
  // apart from the mode. The text starts at 0,0, above and to the left of the rectangle, and four
  // wide letters run past its right side, so the clip has work to do on each side.
  ExtTextOutA(c.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWW", 4, nullptr);
  for (int py = 0; py < c.height; ++py)
    for (int px = 0; px < c.width; ++px) {
      bool in = px >= 2 && px < 12 && py >= 2 && py < 9;
      uint32_t p = c.At(px, py);
      if (in)
        EXPECT_TRUE(p == 0u || p == kGreen) << px << "," << py;
      else
        EXPECT_EQ(p, kKey) << px << "," << py;
    }
}

TEST(GdiText, TextRunningPastTheEdgesIsClipped) {
  TextCanvas c(20, 12);
  // The canvas is smaller than the text. The first call runs off the right and the bottom, the
  // second starts beyond the left and the top.
  TextOutW(c.dc, 10, 4, kText, kLen);
  TextOutW(c.dc, -15, -10, kText, kLen);
  for (uint32_t p : c.Pixels()) EXPECT_TRUE(p == kKey || p == kGreen);
}

// Glyph rows are drawn a few pixels at a time from the visible part's left edge, so clipping the text
// at each of several columns moves where those pieces start: every pixel right of the clip must be
// what the unclipped text left there, and every pixel left of it the background. The background
// differs from pixel to pixel, so a piece that writes where its coverage is 0 shows.
TEST(GdiText, TextClippedAtAnyColumnKeepsThePixelsOfTheUnclippedText) {
  // The colour is a function of the position, so the checks can work it out again instead of
  // keeping a copy: 0,0 gives 0x103050, 1,0 gives 0x113253 and 0,1 gives 0x153150. The mask keeps
  // the top byte zero when sums carry out of the red channel.
  auto background = [](int x, int y) { return uint32_t(0x00103050u + x * 0x00010203u + y * 0x00050100u) & 0x00FFFFFFu; };
  for (DWORD quality : {NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY}) {
    TextCanvas whole(120, 30, quality), clipped(120, 30, quality);
    for (Canvas* c : {static_cast<Canvas*>(&whole), static_cast<Canvas*>(&clipped)})
      for (int y = 0; y < c->height; ++y)
        for (int x = 0; x < c->width; ++x) c->bits[y * c->width + x] = background(x, y);
    // Each clip below starts from this picture again, so that ink from the previous clip cannot
    // hide a missing pixel.
    const std::vector<uint32_t> before = whole.Pixels();
    ASSERT_TRUE(TextOutW(whole.dc, 3, 3, kText, kLen));
    int holes = 0, ink = 0;  // background and text pixels inside the text's extent
    const SIZE size = whole.Extent(kText, kLen);
    for (int y = 3; y < 3 + size.cy; ++y)
      for (int x = 3; x < 3 + size.cx; ++x) (whole.At(x, y) == background(x, y) ? holes : ink)++;
    // These two make the comparison worth something: there must be strokes to lose, and gaps
    // inside the extent where a stray write would show.
    EXPECT_GT(ink, 40);
    EXPECT_GT(holes, ink) << "strokes leave the background between them";
    // Eight neighbouring columns, the first just right of the text's origin at 3, so the visible
    // part starts at a different pixel each time.
    for (int clip = 4; clip < 12; ++clip) {
      std::copy(before.begin(), before.end(), clipped.bits);
      // The rectangle reaches the right and bottom edges, so only the left side is cut. The text
      // keeps its origin, so clipping may hide glyph pixels but not move them.
      RECT r{clip, 0, clipped.width, clipped.height};
      ASSERT_TRUE(ExtTextOutW(clipped.dc, 3, 3, ETO_CLIPPED, &r, kText, kLen, nullptr));
      for (int y = 0; y < clipped.height; ++y)
        for (int x = 0; x < clipped.width; ++x)
          ASSERT_EQ(clipped.At(x, y), x >= clip ? whole.At(x, y) : background(x, y))
              << "quality " << quality << " clip " << clip << " at " << x << "," << y;
    }
  }
}

TEST(GdiText, HeightsAskForTheCellOrTheEm) {
  HDC dc = CreateCompatibleDC(nullptr);
  for (int height : {20, -20, 30, -16}) {
    HFONT font = MakeFont(height, NONANTIALIASED_QUALITY);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    // For 20 the whole cell is 20 high. For -20 the cell without its internal leading is 20, so
    // the cell itself may be taller.
    if (height > 0)
      EXPECT_EQ(tm.tmHeight, height);
    else
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -height);
    EXPECT_GE(tm.tmInternalLeading, 0);
    EXPECT_GE(tm.tmExternalLeading, 0);
    SIZE size{};
    GetTextExtentPoint32W(dc, u"x", 1, &size);
    // The extent's height is the font's and does not depend on the characters.
    EXPECT_EQ(size.cy, tm.tmHeight);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  DeleteDC(dc);
}

TEST(GdiText, ExtentIsTheSumOfTheAbcAdvances) {
  TextCanvas c(8, 8);
  // Both fonts are made before the first pass; each pass selects its font out and deletes it. The
  // italic one is there because slanted glyphs can reach outside their advance, which A and C then
  // make up for.
  for (HFONT font : {MakeFont(20, NONANTIALIASED_QUALITY), MakeFont(-20, ANTIALIASED_QUALITY, u"Arial", TRUE)}) {
    HGDIOBJ old = SelectObject(c.dc, font);
    int sum = 0;
    for (int i = 0; i < kLen; ++i) {
      ABC abc{};
      ASSERT_TRUE(GetCharABCWidthsW(c.dc, kText[i], kText[i], &abc));
      // A and C are signed and may be negative while B is unsigned, so B is cast to keep the sum
      // in signed arithmetic.
      sum += abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    }
    EXPECT_EQ(c.Extent(kText, kLen).cx, sum);
    SIZE a{};
    GetTextExtentPoint32A(c.dc, "Korea", 5, &a);
    EXPECT_EQ(a.cx, c.Extent(u"Korea", 5).cx);
    SelectObject(c.dc, old);
    DeleteObject(font);
  }
}

TEST(GdiText, AlignmentMovesTheTextByItsExtentOrAscent) {
  TextCanvas reference(120, 60), moved(120, 60);
  SIZE size = reference.Extent(u"Abc", 3);
  TEXTMETRICW tm{};
  GetTextMetricsW(reference.dc, &tm);
  TextOutW(reference.dc, 10, 10, u"Abc", 3);
  // Each point is moved by as much as its alignment moves the text back, so the pixels must land
  // where the reference put them. With an extent of 30, TA_RIGHT at x = 40 starts the text at 10
  // again.
  struct Case { UINT align; int x, y; } cases[] = {
      {TA_LEFT | TA_TOP, 10, 10},
      {TA_RIGHT | TA_TOP, 10 + size.cx, 10},
      {TA_CENTER | TA_TOP, 10 + size.cx / 2, 10},
      {TA_LEFT | TA_BASELINE, 10, 10 + tm.tmAscent},
      {TA_LEFT | TA_BOTTOM, 10, 10 + tm.tmHeight},
  };
  for (const Case& k : cases) {
    // The whole mask is compared because TA_CENTER contains the bit of TA_RIGHT; a test for
    // non-zero would skip the right-aligned case too.
    if ((k.align & TA_CENTER) == TA_CENTER && size.cx % 2) continue;  // centring rounds
    moved.Fill(kKey);
    SetTextAlign(moved.dc, k.align);
    TextOutW(moved.dc, k.x, k.y, u"Abc", 3);
    EXPECT_EQ(moved.Pixels(), reference.Pixels()) << "align " << k.align;
  }
}

TEST(GdiText, DrawTextMeasuresLinesAndBreaksWords) {
  TextCanvas c(200, 120);
  TEXTMETRICW tm{};
  GetTextMetricsW(c.dc, &tm);
  const int h = tm.tmHeight;
  SIZE one = c.Extent(u"one", 3), three = c.Extent(u"three", 5), both = c.Extent(u"one three", 9);
  // The width is that of the widest line. "\r\n" is one break, and a break at the end opens an
  // empty third line. With a limit of three.cx + 1 the two words do not fit together, so they take
  // two lines. A single & is a prefix and takes no width, && shows one &, and a tab reaches to
  // eight average widths.
  struct Case { const char16_t* text; UINT format; LONG right; LONG width, height; } cases[] = {
      {u"one three", DT_SINGLELINE, 200, both.cx, h},
      {u"one\nthree", 0, 200, three.cx, 2 * h},
      {u"one\r\nthree\n", 0, 200, three.cx, 3 * h},
      {u"one three", DT_WORDBREAK, three.cx + 1, three.cx, 2 * h},
      {u"one three", DT_WORDBREAK, 200, both.cx, h},
      {u"three one", DT_WORDBREAK, one.cx, three.cx, 2 * h},  // a word wider than the line stays whole
      {u"&one", DT_SINGLELINE, 200, one.cx, h},
      {u"&&", DT_SINGLELINE, 200, c.Extent(u"&", 1).cx, h},
      {u"\tone", DT_EXPANDTABS, 200, 8 * tm.tmAveCharWidth + one.cx, h},
  };
  for (const Case& k : cases) {
    // DrawTextW reads `right` as the limit and then overwrites it with the measured width, so each
    // case needs a fresh rectangle.
    RECT r{0, 0, k.right, 100};
    int height = DrawTextW(c.dc, k.text, -1, &r, k.format | DT_CALCRECT | DT_NOCLIP);
    EXPECT_EQ(height, k.height) << static_cast<int>(k.text[0]) << " format " << k.format;
    EXPECT_EQ(r.right, k.width);
    EXPECT_EQ(r.bottom, k.height);
  }
  for (uint32_t p : c.Pixels()) EXPECT_EQ(p, kKey) << "DT_CALCRECT draws nothing";
}

TEST(GdiText, DrawTextPlacesLinesLikeTextOut) {
  TextCanvas drawn(120, 70), expected(120, 70);
  TEXTMETRICW tm{};
  GetTextMetricsW(drawn.dc, &tm);
  SIZE ab = drawn.Extent(u"ab", 2), c = drawn.Extent(u"c", 1);
  // The rectangle runs from 4 to 100, 96 wide. A line of width 21 is centred at 4 + (96 - 21) / 2
  // = 41, and each line is placed by its own width.
  struct Case { UINT format; int x1, y1, x2, y2; } cases[] = {
      {DT_LEFT, 4, 3, 4, 3 + tm.tmHeight},
      {DT_RIGHT, 100 - ab.cx, 3, 100 - c.cx, 3 + tm.tmHeight},
      {DT_CENTER, 4 + (96 - ab.cx) / 2, 3, 4 + (96 - c.cx) / 2, 3 + tm.tmHeight},
  };
  for (const Case& k : cases) {
    drawn.Fill(kKey);
    expected.Fill(kKey);
    RECT r{4, 3, 100, 60};
    int height = DrawTextW(drawn.dc, u"ab\nc", -1, &r, k.format | DT_NOPREFIX);
    EXPECT_EQ(height, 2 * tm.tmHeight);
    TextOutW(expected.dc, k.x1, k.y1, u"ab", 2);
    TextOutW(expected.dc, k.x2, k.y2, u"c", 1);
    EXPECT_EQ(drawn.Pixels(), expected.Pixels()) << "format " << k.format;
  }
  // A single line centred vertically; the result reaches the bottom of the drawn line.
  drawn.Fill(kKey);
  expected.Fill(kKey);
  RECT r{0, 0, 120, 70};
  // The rectangle starts at 0, so the returned height equals the bottom of the line: a 20 pixel
  // font in 70 gives top 25 and result 45.
  int bottom = DrawTextW(drawn.dc, u"ab", 2, &r, DT_SINGLELINE | DT_VCENTER);
  int top = (70 - tm.tmHeight) / 2;
  EXPECT_EQ(bottom, top + tm.tmHeight);
  TextOutW(expected.dc, 0, top, u"ab", 2);
  EXPECT_EQ(drawn.Pixels(), expected.Pixels());
}

TEST(GdiText, DefaultFontAndFaceName) {
  HDC dc = CreateCompatibleDC(nullptr);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_GT(tm.tmHeight, 0);
  WCHAR face[LF_FACESIZE] = {};
  EXPECT_GT(GetTextFaceW(dc, LF_FACESIZE, face), 0);
  EXPECT_NE(face[0], 0);
  EXPECT_EQ(AddFontResourceA("no-such-font-file.ttf"), 0);
  EXPECT_FALSE(RemoveFontResourceA("no-such-font-file.ttf"));
  DeleteDC(dc);
}

// A font file added as the process's own: its family is found by name until it is removed; flags
// other than FR_PRIVATE and FR_NOT_ENUM, or a reserved pointer, add nothing.
TEST(GdiText, AddFontResourceExAddsAPrivateFontUntilRemoved) {
  // The empty u"" joins with the ordinary literals after it and makes the whole path UTF-16, so
  // TW_BIN_DIR must be a string literal.
  const std::u16string file = u"" TW_BIN_DIR "/2002.ttf";
  // Returns the face the DC really uses. A family that cannot be found is replaced by another, so
  // getting the same name back means that it is available. The DC and the font are new on each
  // call, so an earlier lookup leaves no selection behind.
  auto faceOf = [](const char16_t* face) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    HGDIOBJ old = SelectObject(dc, font);
    WCHAR name[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, name);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return std::u16string(name);
  };
  // If the family were there already, the checks below could not tell whether adding had any
  // effect, so the test stops here.
  ASSERT_NE(faceOf(u"2002L"), u"2002L");
  int dummy = 0;
  EXPECT_EQ(AddFontResourceExW(file.c_str(), FR_PRIVATE, &dummy), 0);
  EXPECT_EQ(AddFontResourceExW(file.c_str(), 0x1, nullptr), 0);
  EXPECT_EQ(AddFontResourceExW(u"no-such-font-file.ttf", FR_PRIVATE, nullptr), 0);
  EXPECT_NE(faceOf(u"2002L"), u"2002L");
  EXPECT_GT(AddFontResourceExW(file.c_str(), FR_PRIVATE | FR_NOT_ENUM, nullptr), 0);
  EXPECT_EQ(faceOf(u"2002L"), u"2002L");
  // The reserved pointer is refused for removal as well, and the font stays added: the next call
  // still finds it, although it does not repeat FR_NOT_ENUM.
  EXPECT_FALSE(RemoveFontResourceExW(file.c_str(), FR_PRIVATE, &dummy));
  EXPECT_TRUE(RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr));
  EXPECT_NE(faceOf(u"2002L"), u"2002L");
}

}  // namespace

}  // namespace tw::test
