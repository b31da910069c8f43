// fontobj_sizes: 16 points become -MulDiv(16, dpi, 72) pixels at the display's logical pixels per inch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace tw::test {

namespace {

// The second argument of the first D3DXCreateFontA line: the height asked for.
std::string FirstFontHeight(const std::vector<std::string>& trace) {
  for (const std::string& line : trace) {
    size_t at = line.find("D3DXCreateFontA(");
    if (at == std::string::npos) continue;
    size_t first = line.find(", ", at);
    size_t second = line.find(", ", first + 2);
    return line.substr(first + 2, second - first - 2);
  }
  return "";
}

TEST(FontobjSizesTest, PointFontHeightFollowsTheLogicalPixelsPerInch) {
  const struct {
    const char* dpi;
    const char* height;
  } cases[] = {{"96", "-21"}, {"120", "-27"}, {"144", "-32"}};
  for (const auto& c : cases) {
    tw::test::RunResult run =
        tw::test::RunProgram("fontobj_sizes", "wait 100", {std::string("TEXTWAYS_DPI=") + c.dpi});
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_EQ(FirstFontHeight(run.trace), c.height) << "at " << c.dpi;
    EXPECT_EQ(tw::test::CountLines(run.trace, "D3DXCreateFontA("), 2);
    EXPECT_GE(tw::test::CountLines(run.trace, "ID3DXSprite::End("), 1);
  }
}

TEST(FontobjSizesTest, CellHeightLineWrapsInsideItsRectangle) {
  const std::string path = tw::test::TempPath("sizes.png");
  tw::test::RunResult run = tw::test::RunProgram("fontobj_sizes", "wait 100; capture " + path);
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  tw::test::Image image;
  ASSERT_TRUE(tw::test::ReadPng(path, &image));
  int inked = 0;
  for (int y = 195; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) == 0x0000FFu) continue;
      ASSERT_TRUE(x >= 10 && x < 400 && y >= 200 && y < 400) << x << ", " << y;
      ++inked;
    }
  EXPECT_GT(inked, 500);
}

// The three lines are batched into the program's sprite: Begin with alpha blending and sorting by
// texture, every draw given that sprite, End before the scene ends. The wrapped line's height
// reported by the draw is a whole number of 28-pixel cells.
TEST(FontobjSizesTest, AllLinesGoThroughOneSpriteBatch) {
  tw::test::RunResult run = tw::test::RunProgram("fontobj_sizes", "wait 100");
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  std::vector<std::string> frame;
  bool inScene = false;
  for (const std::string& line : run.trace) {
    if (line.find("IDirect3DDevice9::BeginScene(") != std::string::npos) inScene = true;
    if (!inScene) continue;
    if (line.find("SetRect(") == std::string::npos) frame.push_back(line);
    if (line.find("IDirect3DDevice9::EndScene(") != std::string::npos) break;
  }
  ASSERT_EQ(frame.size(), 7u);
  EXPECT_NE(frame[1].find("ID3DXSprite::Begin(0x30)"), std::string::npos) << frame[1];
  for (int i = 2; i < 5; ++i) EXPECT_NE(frame[i].find("ID3DXFont::DrawTextA(ID3DXSprite#1, "), std::string::npos) << frame[i];
  EXPECT_NE(frame[5].find("ID3DXSprite::End("), std::string::npos) << frame[5];
  const size_t arrow = frame[4].rfind("-> ");
  ASSERT_NE(arrow, std::string::npos);
  const int height = std::stoi(frame[4].substr(arrow + 3));
  EXPECT_GE(height, 4 * 28);
  EXPECT_EQ(height % 28, 0) << height;
}

TEST(FontobjSizesTest, FailedFontCreationEndsWithoutShowingTheWindow) {
  tw::test::RunResult run = tw::test::RunProgram("fontobj_sizes", "wait 100", {"TEXTWAYS_FAIL=D3DXCreateFontA@2"});
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  EXPECT_EQ(tw::test::CountLines(run.trace, "D3DXCreateSprite("), 0);
  EXPECT_EQ(tw::test::CountLines(run.trace, "ShowWindow("), 0);
}

}  // namespace

}  // namespace tw::test
