// DrawText's layout with a font whose characters all advance 10 pixels and whose lines are 16 high,
// so every width and position can be read off the text.
#include "text/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw::test {

namespace {

using tw::text::LayoutConventions;
using tw::text::LayoutFont;
using tw::text::TextLayout;

// In order: height 16, external leading 3, average width 5 and the advance. The average width sets
// the tab stops and differs from the advance, so mixing the two up changes the measured widths.
const LayoutFont kFont{16, 3, 5, [](char32_t) { return 10; }};

std::vector<std::u16string> Texts(const TextLayout& layout) {
  std::vector<std::u16string> texts;
  for (const TextLayout::Line& line : layout.Lines()) texts.push_back(line.text);
  return texts;
}

// The rectangle is 100 wide, so ten characters fit. "one two" takes 70 and adding " three" would
// make 130, hence the break. The run of twenty takes 200 and either splits into two tens or stays
// whole and overhangs.
TEST(TextLayout, WordBreakFitsTheWidthAndSplitsLongRunsOnlyWhenAsked) {
  const std::u16string text = u"one two three 0123456789ABCDEFGHIJ four";
  struct Case {
    bool splitLongWords;
    std::vector<std::u16string> lines;
  } cases[] = {
      {true, {u"one two", u"three", u"0123456789", u"ABCDEFGHIJ", u"four"}},
      {false, {u"one two", u"three", u"0123456789ABCDEFGHIJ", u"four"}},
  };
  for (const Case& c : cases) {
    LayoutConventions conventions;
    conventions.splitLongWords = c.splitLongWords;
    TextLayout layout(text, DT_WORDBREAK, RECT{10, 20, 110, 400}, kFont, conventions);
    EXPECT_EQ(Texts(layout), c.lines) << c.splitLongWords;
    for (size_t i = 0; i < layout.Lines().size(); ++i) {
      const TextLayout::Line& line = layout.Lines()[i];
      // Counting the characters left in the line also shows that a space dropped at a break adds
      // nothing to the width.
      EXPECT_EQ(line.width, 10 * static_cast<int>(line.text.size()));
      EXPECT_EQ(line.x, 10);
      EXPECT_EQ(line.y, 20 + 16 * static_cast<int>(i));
    }
    EXPECT_EQ(layout.Height(), 16 * static_cast<int>(c.lines.size()));
  }
}

// 55 pixels hold five characters of 10 with 5 left over, so the 24 characters need at least five
// lines.
TEST(TextLayout, JapaneseBreaksBetweenCharacters) {
  const std::u16string text = u"このサンプルは、テキストの書き方を示しています。";
  TextLayout layout(text, DT_WORDBREAK, RECT{0, 0, 55, 400}, kFont, {});
  ASSERT_GT(layout.Lines().size(), 4u);
  for (const TextLayout::Line& line : layout.Lines()) EXPECT_LE(line.width, 55);
  EXPECT_EQ(layout.Lines()[0].text.size(), 5u);
  std::u16string joined;
  for (const TextLayout::Line& line : layout.Lines()) joined += line.text;
  // The text has no spaces to drop, so joining the lines must give it back; a character lost or
  // doubled at a break would show here.
  EXPECT_EQ(joined, text);
}

// A lone CR, a lone LF and the pair CR LF each end one line. Empty text gives no line even with
// lineAfterFinalLineFeed, because the constructor returns before it looks for line feeds, whereas
// "\n" gives one empty line or two.
TEST(TextLayout, LineFeedsEndLinesUnlessSingleLine) {
  struct Case {
    std::u16string text;
    UINT format;
    bool lineAfterFinalLineFeed;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"ab\r\ncd\nef", 0, false, {u"ab", u"cd", u"ef"}},
      {u"ab\r\ncd\ref", DT_WORDBREAK, false, {u"ab", u"cd", u"ef"}},
      {u"ab\r\ncd\nef", DT_SINGLELINE, false, {u"abcdef"}},
      {u"ab\n\ncd", 0, false, {u"ab", u"", u"cd"}},
      {u"ab\n", 0, false, {u"ab"}},
      {u"ab\n", 0, true, {u"ab", u""}},
      {u"\n", 0, false, {u""}},
      {u"\n", 0, true, {u"", u""}},
      {u"", 0, true, {}},
      {u"", DT_SINGLELINE, true, {}},
  };
  for (const Case& c : cases) {
    LayoutConventions conventions;
    conventions.lineAfterFinalLineFeed = c.lineAfterFinalLineFeed;
    TextLayout layout(c.text, c.format, RECT{0, 0, 100, 100}, kFont, conventions);
    EXPECT_EQ(Texts(layout), c.lines) << c.text.size() << " format " << c.format;
  }
}

// "ab  " is 40 wide and fits in 100, so it goes unbroken; without its two spaces it is 20.
TEST(TextLayout, TrailingSpacesGoAtBreaksAndOnUnbrokenLinesWhenAsked) {
  struct Case {
    UINT format;
    bool trimUnbrokenLines;
    int width;
  } cases[] = {
      {DT_WORDBREAK, false, 40},
      {DT_WORDBREAK, true, 20},
      {0, true, 40},  // without word breaks nothing is trimmed
  };
  for (const Case& c : cases) {
    LayoutConventions conventions;
    conventions.trimUnbrokenLines = c.trimUnbrokenLines;
    TextLayout layout(u"ab  ", c.format, RECT{0, 0, 100, 100}, kFont, conventions);
    ASSERT_EQ(layout.Lines().size(), 1u);
    EXPECT_EQ(layout.Lines()[0].width, c.width) << c.format << " " << c.trimUnbrokenLines;
  }
  // At a break the spaces go whatever the convention.
  TextLayout wrapped(u"ab   cd", DT_WORDBREAK, RECT{0, 0, 40, 100}, kFont, {});
  // The whole text is 70 wide against 40. The line up to the break counts as 20 because its three
  // spaces are left out, and the next line starts at "cd".
  EXPECT_EQ(Texts(wrapped), (std::vector<std::u16string>{u"ab", u"cd"}));
}

TEST(TextLayout, AlignsLinesAndBlockInTheRectangle) {
  struct Case {
    UINT format;
    bool rightBeforeCenter;
    bool verticalAlignNeedsSingleLine;
    int x, top;
  } cases[] = {
      // "abcd" is 40 wide; the block is one or two 16-pixel lines in a 100 x 50 box at (10, 20).
      {DT_LEFT | DT_TOP, false, false, 10, 20},
      {DT_CENTER, false, false, 40, 20},
      {DT_RIGHT, false, false, 70, 20},
      {DT_CENTER | DT_RIGHT, false, false, 40, 20},
      {DT_CENTER | DT_RIGHT, true, false, 70, 20},
      {DT_VCENTER | DT_SINGLELINE, false, true, 10, 37},
      {DT_BOTTOM | DT_SINGLELINE, false, true, 10, 54},
      {DT_VCENTER, false, false, 10, 29},  // the two-line block
      {DT_BOTTOM, false, false, 10, 38},
      {DT_VCENTER, false, true, 10, 20},
      {DT_BOTTOM, false, true, 10, 20},
  };
  for (const Case& c : cases) {
    LayoutConventions conventions;
    conventions.rightBeforeCenter = c.rightBeforeCenter;
    conventions.verticalAlignNeedsSingleLine = c.verticalAlignNeedsSingleLine;
    TextLayout layout(u"abcd\nabcd", c.format, RECT{10, 20, 110, 70}, kFont, conventions);
    ASSERT_FALSE(layout.Lines().empty());
    EXPECT_EQ(layout.Lines()[0].x, c.x) << "format " << c.format;
    EXPECT_EQ(layout.Lines()[0].y, c.top) << "format " << c.format;
    EXPECT_EQ(layout.Top(), c.top);
    // The result reaches the bottom of the text, measured from the rectangle's top.
    EXPECT_EQ(layout.DrawnHeight(), c.top - 20 + layout.Height()) << "format " << c.format;
  }
}

TEST(TextLayout, PrefixesTabsAndLeadingOnlyWhereHonoured) {
  struct Case {
    std::u16string text;
    UINT format;
    bool honoured;
    std::u16string shown;
    int width, lineHeight;
  } cases[] = {
      {u"&a&&b", 0, true, u"a&b", 30, 16},
      {u"&a&&b", DT_NOPREFIX, true, u"&a&&b", 50, 16},
      {u"&a&&b", 0, false, u"&a&&b", 50, 16},
      // Tab stops every 8 average widths (40), or 3 with DT_TABSTOP (whose count, 0x300, is not read as
      // DT_NOCLIP | DT_EXTERNALLEADING); the tab shows as a space.
      {u"a\tb", DT_EXPANDTABS, true, u"a b", 50, 16},
      {u"a\tb", DT_EXPANDTABS | DT_TABSTOP | (3 << 8), true, u"a b", 25, 16},
      {u"a\tb", DT_EXPANDTABS, false, u"a\tb", 30, 16},
      {u"ab", DT_EXTERNALLEADING, true, u"ab", 20, 19},
      {u"ab", DT_EXTERNALLEADING, false, u"ab", 20, 16},
  };
  // With stops every 40, "a" leaves the pen at 10, the tab takes it to 40 and "b" to 50. With
  // stops every 3 * 5 = 15 it goes 10, 15, 25. An unexpanded tab advances 10 like the other
  // characters, giving 30.
  for (const Case& c : cases) {
    LayoutConventions conventions;
    conventions.mnemonicPrefixes = conventions.expandTabs = conventions.externalLeading = c.honoured;
    TextLayout layout(c.text, c.format, RECT{0, 0, 200, 100}, kFont, conventions);
    ASSERT_EQ(layout.Lines().size(), 1u);
    EXPECT_EQ(layout.Lines()[0].text, c.shown) << "format " << c.format << " " << c.honoured;
    EXPECT_EQ(layout.Lines()[0].width, c.width) << "format " << c.format << " " << c.honoured;
    EXPECT_EQ(layout.LineHeight(), c.lineHeight);
  }
  // DT_TABSTOP's count is not read as flags (6 << 8 would be DT_CALCRECT | DT_EXTERNALLEADING).
  LayoutConventions tabs;
  tabs.expandTabs = true;
  TextLayout layout(u"a", DT_TABSTOP | (6 << 8), RECT{0, 0, 10, 10}, kFont, tabs);
  // The count is stripped even without DT_EXPANDTABS; expandTabs and DT_TABSTOP are enough.
  EXPECT_EQ(layout.Flags(), static_cast<UINT>(DT_TABSTOP));
}

TEST(TextLayout, CalcRectGivesTheBlockOrWhereTheTextLies) {
  struct Case {
    UINT format;
    bool calcRectAtText;
    RECT measured;
  } cases[] = {
      // "ab" and "abcd" (20 and 40 wide) in a 100 x 50 box at (10, 20).
      {0, false, {10, 20, 50, 52}},
      {DT_RIGHT, false, {10, 20, 50, 52}},
      {0, true, {10, 20, 50, 52}},
      {DT_RIGHT, true, {70, 20, 110, 52}},
      {DT_CENTER, true, {40, 20, 80, 52}},
      {DT_BOTTOM, true, {10, 38, 50, 70}},
  };
  // The wider line and two lines of 16 make a block of 40 x 32. Aligned right, the lines start at
  // 90 and 70, so the left edge is the smaller, 70, and the right edge 110. The formats can leave
  // out DT_CALCRECT because Measured does not look for it.
  for (const Case& c : cases) {
    LayoutConventions conventions;
    conventions.calcRectAtText = c.calcRectAtText;
    RECT r = TextLayout(u"ab\nabcd", c.format, RECT{10, 20, 110, 70}, kFont, conventions).Measured();
    EXPECT_EQ(r.left, c.measured.left) << "format " << c.format;
    EXPECT_EQ(r.top, c.measured.top) << "format " << c.format;
    EXPECT_EQ(r.right, c.measured.right) << "format " << c.format;
    EXPECT_EQ(r.bottom, c.measured.bottom) << "format " << c.format;
  }
  // Without lines the rectangle collapses onto its top left corner (10, 20), and DT_CENTER does
  // not move it.
  RECT empty = TextLayout(u"", DT_CENTER, RECT{10, 20, 110, 70}, kFont, {}).Measured();
  EXPECT_EQ(empty.right, 10);
  EXPECT_EQ(empty.bottom, 20);
  EXPECT_EQ(TextLayout(u"", 0, RECT{10, 20, 110, 70}, kFont, {}).DrawnHeight(), 0);
}

TEST(TextLayout, ClippingHidesLinesOutsideTheRectangle) {
  // Four lines (64 high) centred on a rectangle from 20 to 40 start at -2: the first (-2..14) lies
  // above it and the last (46..62) below it.
  const std::vector<bool> inside = {false, true, true, false};
  // The lines start at -2, 14, 30 and 46. The second and third cross an edge of the rectangle and
  // so still count as shown; with DT_NOCLIP all four do.
  for (UINT format : {0u, static_cast<UINT>(DT_NOCLIP)}) {
    TextLayout layout(u"a\nb\nc\nd", format | DT_VCENTER, RECT{0, 20, 100, 40}, kFont, {});
    ASSERT_EQ(layout.Lines().size(), 4u);
    EXPECT_EQ(layout.Top(), -2);
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(layout.Shows(layout.Lines()[i]), format == DT_NOCLIP || inside[i]) << i << " format " << format;
  }
}

}  // namespace

}  // namespace tw::test
