// fontobj_styles: nine lines in the private face when "2002.ttf" is in the working directory, and
// in a substituted face when it is not; the outline's red copies show around the white text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace tw::test {

namespace {

using tw::test::Image;

constexpr uint32_t kBlue = 0x0000FF;

struct Styles {
  tw::test::RunResult run;
  Image image;
};

Styles RunStyles(const std::string& workDir, const std::string& name) {
  Styles s;
  const std::string path = tw::test::TempPath(name);
  s.run = tw::test::RunProgram("fontobj_styles", "wait 100; capture " + path, {}, workDir);
  tw::test::ReadPng(path, &s.image);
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
  ASSERT_TRUE(std::filesystem::exists(tw::test::BinDir() + "/2002.ttf"));
  Styles with = RunStyles(tw::test::BinDir(), "with.png");
  const std::string empty = tw::test::TempPath("no-font-here");
  std::filesystem::create_directories(empty);
  Styles without = RunStyles(empty, "without.png");

  for (const Styles* s : {&with, &without}) {
    ASSERT_EQ(s->run.exitCode, 0) << s->run.errorText;
    ASSERT_GT(s->image.width, 500);
    int reddish = 0;
    ExpectLines(s->image, &reddish);
    EXPECT_GT(reddish, 20);
    EXPECT_EQ(tw::test::CountLines(s->run.trace, "D3DXCreateFontA("), 6);
    EXPECT_EQ(tw::test::CountLines(s->run.trace, "\"2002L\""), 6);
  }
  EXPECT_EQ(tw::test::CountLines(with.run.trace, "AddFontResourceA(\"2002.ttf\") -> 1"), 1);
  EXPECT_EQ(tw::test::CountLines(without.run.trace, "AddFontResourceA(\"2002.ttf\") -> 0"), 1);
}

}  // namespace

namespace {

// Pixels of a colour drawn over the blue at 30 % (alpha 77) where nothing else covers them:
// r = g = 77 * c / 255 for white, and the blue kept at 255 (white) or 178 (red).
int Translucent(const Image& image, int top, int bottom, bool red) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < image.width; ++x) {
      const int r = (image.At(x, y) >> 16) & 0xFF, g = (image.At(x, y) >> 8) & 0xFF, b = image.At(x, y) & 0xFF;
      if (red ? (r >= 60 && r <= 80 && g <= 4 && b >= 172 && b <= 196) : (r >= 60 && r <= 80 && r == g && b == 255)) ++n;
    }
  return n;
}

TEST(FontobjStylesTest, ShadowAndOutlineShowAsTranslucentCopiesBehindTheText) {
  Styles s = RunStyles(tw::test::BinDir(), "effects.png");
  ASSERT_EQ(s.run.exitCode, 0) << s.run.errorText;
  // The shadow copy at (12, 222) shows where the front copy at (10, 220) leaves it uncovered: its
  // "1234" runs where the front has "1...", and every stroke keeps a two-pixel fringe. The plain
  // line at (10, 10) has only its antialiased edges in that colour range.
  const int shadow = Translucent(s.image, 220, 248, false), plain = Translucent(s.image, 10, 38, false);
  EXPECT_GT(shadow, 2 * plain) << "shadow band " << shadow << ", plain line " << plain;
  // The outline's red copies fringe the white text of the last line, and only there.
  EXPECT_GT(Translucent(s.image, 249, 280, true), 40);
  EXPECT_EQ(Translucent(s.image, 0, 246, true), 0);
}

}  // namespace

namespace {

int FirstLine(const std::vector<std::string>& trace, const std::string& needle) {
  for (size_t i = 0; i < trace.size(); ++i)
    if (trace[i].find(needle) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// The private font is registered before the first font object asks for its face, and removed at
// Cleanup while the font objects still exist, before any of them and before the device is released.
TEST(FontobjStylesTest, PrivateFontIsAddedFirstAndRemovedBeforeTheReleases) {
  tw::test::RunResult run = tw::test::RunProgram("fontobj_styles", "wait 100");
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  const int added = FirstLine(run.trace, "AddFontResourceA(\"2002.ttf\")");
  const int removed = FirstLine(run.trace, "RemoveFontResourceA(\"2002.ttf\")");
  ASSERT_GE(added, 0);
  ASSERT_GE(removed, 0);
  EXPECT_LT(added, FirstLine(run.trace, "D3DXCreateFontA("));
  EXPECT_LT(removed, FirstLine(run.trace, "ID3DXFont::Release("));
  EXPECT_EQ(tw::test::CountLines(run.trace, "ID3DXFont::Release("), 6);
  EXPECT_LT(removed, FirstLine(run.trace, "IDirect3DDevice9::Release("));
  EXPECT_EQ(tw::test::CountLines(run.trace, "exit live-gdi=0 live-com=0"), 1);
}

// 2002.ttf has one weight: Bold (700) and Heavy (900) are synthesised, Heavy the stronger. Their
// lines start with the same text; up to x = 300, before the labels, Heavy's carries more ink.
TEST(FontobjStylesTest, HeavyLineIsBolderThanTheBoldLine) {
  Styles s = RunStyles(tw::test::BinDir(), "weights.png");
  ASSERT_EQ(s.run.exitCode, 0) << s.run.errorText;
  ASSERT_GT(s.image.width, 300);
  auto ink = [&](int top) {
    long sum = 0;
    for (int y = top; y < top + 28; ++y)
      for (int x = 0; x < 300; ++x) sum += (s.image.At(x, y) >> 16) & 0xFF;  // white text on blue: red is coverage
    return sum;
  };
  int differing = 0;
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 300; ++x) differing += s.image.At(x, 100 + y) != s.image.At(x, 130 + y);
  EXPECT_GT(differing, 100) << "the Bold and Heavy lines look the same";
  EXPECT_GT(ink(130), ink(100));
  EXPECT_GT(ink(100), ink(10));  // and Bold more than Normal
}

// A font object whose creation failed leaves its line out; the other lines are drawn as usual.
TEST(FontobjStylesTest, LineOfAFailedFontObjectIsLeftOut) {
  const std::string path = tw::test::TempPath("no-bold.png");
  tw::test::RunResult run = tw::test::RunProgram("fontobj_styles", "wait 100; capture " + path,
                                                       {"TEXTWAYS_FAIL=D3DXCreateFontA@3"});
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  Image image;
  ASSERT_TRUE(tw::test::ReadPng(path, &image));
  auto inked = [&](int top) {
    int n = 0;
    for (int y = top; y < top + 24; ++y)
      for (int x = 0; x < 500; ++x) n += image.At(x, y) != kBlue;
    return n;
  };
  EXPECT_EQ(inked(100), 0);  // the bold line
  EXPECT_GT(inked(70), 100);
  EXPECT_GT(inked(130), 100);
  EXPECT_EQ(tw::test::CountLines(run.trace, "[Bold]"), 0);
  EXPECT_GE(tw::test::CountLines(run.trace, "[Heavy]"), 1);
}

}  // namespace

}  // namespace tw::test
