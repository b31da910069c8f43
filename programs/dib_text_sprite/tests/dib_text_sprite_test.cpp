// dib_text_sprite: the 128 x 128 square at (50, 50) is black without text in the first frame and
// carries the green text from the second; the sprite shows no texture alpha.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"

namespace {

using tw::testing::Image;

// Each "wait 500; move" lets one frame through the pacer.
const char kScript[] = "wait 500; move 60 60; capture {first}; wait 500; move 61 60; capture {second}";

std::string Script(const std::string& first, const std::string& second) {
  std::string script = kScript;
  script.replace(script.find("{first}"), 7, first);
  script.replace(script.find("{second}"), 8, second);
  return script;
}

TEST(DibTextSpriteTest, FirstFrameShowsTheSquareWithoutTextThenWithIt) {
  const std::string first = tw::testing::TempPath("first.png"), second = tw::testing::TempPath("second.png");
  tw::testing::RunResult run = tw::testing::RunProgram("dib_text_sprite", Script(first, second));
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  Image a, b;
  ASSERT_TRUE(tw::testing::ReadPng(first, &a));
  ASSERT_TRUE(tw::testing::ReadPng(second, &b));

  int green = 0;
  for (int y = 40; y < 190; ++y)
    for (int x = 40; x < 190; ++x) {
      const bool square = x >= 50 && x < 178 && y >= 50 && y < 178;
      if (!square) {
        EXPECT_EQ(a.At(x, y), 0x0000FFu) << x << ", " << y;
        EXPECT_EQ(b.At(x, y), 0x0000FFu) << x << ", " << y;
        continue;
      }
      EXPECT_EQ(a.At(x, y), 0x000000u) << x << ", " << y;
      const uint32_t p = b.At(x, y);
      ASSERT_TRUE(p == 0x000000u || p == 0x00FF00u) << std::hex << p << " at " << std::dec << x << ", " << y;
      if (p == 0x00FF00u) {
        ++green;
        EXPECT_GE(x, 52);  // the text's cells start at (52, 52)
        EXPECT_GE(y, 52);
      }
    }
  EXPECT_GT(green, 50);
}

}  // namespace
