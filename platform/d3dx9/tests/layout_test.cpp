// Text layout with a fixed advance per character: 10 pixels, so widths are easy to read.
#include "d3dx9/text_layout.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using tw::d3dx::Layout;
using tw::d3dx::LayOutText;

int TenEach(char32_t) { return 10; }

std::u16string LineText(std::u16string_view text, const tw::d3dx::LayoutLine& line) {
  return std::u16string(text.substr(line.begin, line.end - line.begin));
}

TEST(TextLayoutTest, WordBreakKeepsEveryLineInsideTheWidth) {
  const std::u16string text = u"one two three 0123456789ABCDEFGHIJ four";
  // The box runs from x = 10 to 110, so a line holds ten characters. "one two three" would need
  // 130, which sends "three" to a line of its own before the long run starts.
  Layout layout = LayOutText(text, DT_WORDBREAK, {10, 20, 110, 400}, 16, TenEach);
  ASSERT_GE(layout.lines.size(), 4u);
  for (const auto& line : layout.lines) {
    EXPECT_LE(line.width, 100) << std::string(LineText(text, line).begin(), LineText(text, line).end());
    EXPECT_EQ(line.x, 10);
  }
  EXPECT_EQ(LineText(text, layout.lines[0]), u"one two");  // the trailing space is not drawn
  // The 20-character run has no break opportunity: it breaks where it stops fitting.
  EXPECT_EQ(LineText(text, layout.lines[2]), u"0123456789");
  EXPECT_EQ(LineText(text, layout.lines[3]), u"ABCDEFGHIJ");
  EXPECT_EQ(layout.lines[1].y - layout.lines[0].y, 16);
  EXPECT_EQ(layout.height, 16 * static_cast<int>(layout.lines.size()));
}

TEST(TextLayoutTest, JapaneseBreaksBetweenCharacters) {
  const std::u16string text = u"このサンプルは、テキストの書き方を示しています。";
  // Five characters take 50 of the 55 pixels and a sixth would need 60, so the 24 characters need
  // at least five lines.
  Layout layout = LayOutText(text, DT_WORDBREAK, {0, 0, 55, 400}, 16, TenEach);
  ASSERT_GT(layout.lines.size(), 4u);
  for (const auto& line : layout.lines) EXPECT_LE(line.width, 55);
  EXPECT_EQ(layout.lines[0].end - layout.lines[0].begin, 5u);
}

TEST(TextLayoutTest, LineFeedsBreakUnlessSingleLine) {
  const std::u16string text = u"ab\r\ncd\nef";
  // CR LF counts as one break, hence three lines and not four. The empty box has no effect here,
  // as its width limits lines only under DT_WORDBREAK.
  EXPECT_EQ(LayOutText(text, 0, {0, 0, 0, 0}, 16, TenEach).lines.size(), 3u);
  EXPECT_EQ(LayOutText(text, DT_SINGLELINE, {0, 0, 0, 0}, 16, TenEach).lines.size(), 1u);
}

TEST(TextLayoutTest, AlignsLinesAndBlockInTheRectangle) {
  // x and y are the expected top left of the line. Centred: 10 + (100 - 40) / 2 = 40 and 20 + (50
  // - 16) / 2 = 37. Right and bottom: 110 - 40 = 70 and 70 - 16 = 54.
  struct Case {
    uint32_t format;
    int x, y;
  };
  // "abcd" is 40 wide and 16 high in a 100 x 50 box at (10, 20).
  const Case cases[] = {
      {DT_LEFT | DT_TOP, 10, 20},
      {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 40, 37},
      {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 70, 54},
  };
  for (const Case& c : cases) {
    Layout layout = LayOutText(u"abcd", c.format, {10, 20, 110, 70}, 16, TenEach);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].x, c.x) << c.format;
    EXPECT_EQ(layout.lines[0].y, c.y) << c.format;
  }
}

}  // namespace
