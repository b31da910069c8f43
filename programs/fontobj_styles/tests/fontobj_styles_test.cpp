// fontobj_styles: nine lines in the private face when "2002.ttf" is in the working directory, and
// in a substituted face when it is not; the outline's red copies show around the white text.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/program_run.h"

namespace {

using tw::testing::Image;

constexpr uint32_t kBlue = 0x0000FF;

struct Styles {
  tw::testing::RunResult run;
  Image image;
};

Styles RunStyles(const std::string& workDir, const std::string& name) {
  Styles s;
  const std::string path = tw::testing::TempPath(name);
  s.run = tw::testing::RunProgram("fontobj_styles", "wait 100; capture " + path, {}, workDir);
  tw::testing::ReadPng(path, &s.image);
  return s;
}

// Rows [top, bottom) hold some text; counts pixels whose red clearly exceeds green (the stroke).
void ExpectLines(const Image& image, int* reddish) {
  const int tops[] = {10, 40, 70, 100, 130, 160, 190, 220, 252};
  for (int top : tops) {
    int inked = 0;
    for (int y = top; y < top + 24; ++y)
      for (int x = 0; x < 500; ++x) inked += image.At(x, y) != kBlue;
    EXPECT_GT(inked, 100) << "line at " << top;
  }
  *reddish = 0;
  for (int y = 245; y < 280; ++y)
    for (int x = 0; x < 500; ++x) {
      const uint32_t p = image.At(x, y);
      *reddish += ((p >> 16) & 0xFF) > ((p >> 8) & 0xFF) + 20;
    }
}

TEST(FontobjStylesTest, DrawsWithThePrivateFontAndWithoutIt) {
  ASSERT_TRUE(std::filesystem::exists(tw::testing::BinDir() + "/2002.ttf"));
  Styles with = RunStyles(tw::testing::BinDir(), "with.png");
  const std::string empty = tw::testing::TempPath("no-font-here");
  std::filesystem::create_directories(empty);
  Styles without = RunStyles(empty, "without.png");

  for (const Styles* s : {&with, &without}) {
    ASSERT_EQ(s->run.exitCode, 0) << s->run.errorText;
    ASSERT_GT(s->image.width, 500);
    int reddish = 0;
    ExpectLines(s->image, &reddish);
    EXPECT_GT(reddish, 20);
    EXPECT_EQ(tw::testing::CountLines(s->run.trace, "D3DXCreateFontA("), 6);
    EXPECT_EQ(tw::testing::CountLines(s->run.trace, "\"2002L\""), 6);
  }
  EXPECT_EQ(tw::testing::CountLines(with.run.trace, "AddFontResourceA(\"2002.ttf\") -> 1"), 1);
  EXPECT_EQ(tw::testing::CountLines(without.run.trace, "AddFontResourceA(\"2002.ttf\") -> 0"), 1);
}

}  // namespace
