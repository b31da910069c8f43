// dib_text_sprite_sized: of the 256 x 256 square at (50, 50), the text's measured extent shows
// black with green text and everything else keeps the magenta key.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "textsurface/textsurface.h"

namespace tw::test {

namespace {

using tw::test::Image;

TEST(DibTextSpriteSizedTest, MeasuredExtentIsBlackWithTextAndTheRestMagenta) {
  // The extent the program measures: the same string in the same surface font.
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateTextFont(20);
  HGDIOBJ previous = SelectObject(dc, font);
  TextExtent extent{};
  MeasureText(dc, u"퇴근전 커밋!", 7, &extent);
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
  ASSERT_GT(extent.cx, 20);
  ASSERT_GT(extent.cy, 10);

  const std::string first = tw::test::TempPath("first.png"), second = tw::test::TempPath("second.png");
  tw::test::RunResult run = tw::test::RunProgram(
      "dib_text_sprite_sized",
      "wait 500; move 60 60; capture " + first + "; wait 500; move 61 60; capture " + second);
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  Image a, b;
  ASSERT_TRUE(tw::test::ReadPng(first, &a));
  ASSERT_TRUE(tw::test::ReadPng(second, &b));

  int green = 0, greenFirst = 0;
  for (int y = 50; y < 306 && y < b.height; ++y)
    for (int x = 50; x < 306 && x < b.width; ++x) {
      const bool measured = x < 50 + extent.cx && y < 50 + extent.cy;
      const uint32_t p = b.At(x, y);
      if (measured) {
        ASSERT_TRUE(p == 0x000000u || p == 0x00FF00u) << std::hex << p << " at " << std::dec << x << ", " << y;
        green += p == 0x00FF00u;
        greenFirst += a.At(x, y) == 0x00FF00u;
      } else {
        ASSERT_EQ(p, 0xFF00FFu) << x << ", " << y;
      }
    }
  EXPECT_GT(green, 50);
  EXPECT_EQ(greenFirst, 0);  // the first frame shows the black area without text
  EXPECT_EQ(b.At(49, 60), 0x0000FFu);
}

}  // namespace

}  // namespace tw::test
