// fontobj_basic: white and half-transparent white lines over opaque blue, and the italic line
// wrapped inside (10, 200, 400, 300).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/program_run.h"

namespace tw::test {

namespace {

using tw::test::Image;

constexpr uint32_t kBlue = 0x0000FF;

uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
uint32_t Blue(uint32_t p) { return p & 0xFF; }

class FontobjBasicTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string path = tw::test::TempPath("fontobj_basic.png");
    run_ = new tw::test::RunResult(tw::test::RunProgram("fontobj_basic", "wait 100; capture " + path));
    image_ = new Image;
    tw::test::ReadPng(path, image_);
  }
  static void TearDownTestSuite() {
    delete run_;
    delete image_;
  }
  // The brightest red channel in rows [top, bottom).
  static uint32_t BrightestRed(int top, int bottom) {
    uint32_t most = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < image_->width; ++x) most = std::max(most, Red(image_->At(x, y)));
    return most;
  }
  static tw::test::RunResult* run_;
  static Image* image_;
};
tw::test::RunResult* FontobjBasicTest::run_ = nullptr;
Image* FontobjBasicTest::image_ = nullptr;

TEST_F(FontobjBasicTest, HalfTransparentLineBlendsOverBlueAsAlpha128Says) {
  ASSERT_EQ(run_->exitCode, 0) << run_->errorText;
  ASSERT_GT(image_->width, 400);
  EXPECT_EQ(BrightestRed(100, 140), 255u);  // the opaque line reaches full white
  const uint32_t half = BrightestRed(150, 190);
  EXPECT_GE(half, 120u);
  EXPECT_LE(half, 129u);
  for (int y = 100; y < 190; ++y)
    for (int x = 0; x < image_->width; ++x) {
      const uint32_t p = image_->At(x, y);
      ASSERT_EQ(Red(p), Green(p)) << x << ", " << y;  // white over blue: red and green equal,
      ASSERT_EQ(Blue(p), 255u) << x << ", " << y;     // blue stays full
    }
}

TEST_F(FontobjBasicTest, WrappedLinesStayInsideTheirRectangle) {
  ASSERT_EQ(run_->exitCode, 0) << run_->errorText;
  int lines = 0;
  bool previousRowInked = false;
  for (int y = 195; y < image_->height; ++y) {
    bool inked = false;
    for (int x = 0; x < image_->width; ++x) {
      if (image_->At(x, y) == kBlue) continue;
      inked = true;
      ASSERT_TRUE(x >= 10 && x < 400 && y >= 200 && y < 300) << x << ", " << y;
    }
    lines += inked && !previousRowInked;
    previousRowInked = inked;
  }
  EXPECT_GE(lines, 4);  // the run without spaces and the Japanese sentence wrap
}

TEST_F(FontobjBasicTest, TracesTheFontCreationsAndDraws) {
  EXPECT_EQ(tw::test::CountLines(run_->trace, "D3DXCreateFontA("), 2);
  EXPECT_EQ(tw::test::CountLines(run_->trace, "\"System\""), 1);
  EXPECT_GE(tw::test::CountLines(run_->trace, "ID3DXFont::DrawTextA("), 3);
  EXPECT_GE(tw::test::CountLines(run_->trace, "연출 연습용"), 2);  // the 949 text reads as written
  EXPECT_EQ(tw::test::CountLines(run_->trace, "exit live-gdi=0 live-com=0"), 1);
}

// A failed font creation ends the set-up with its result: no further creation, the window is
// never shown, nothing is drawn, and the exit code is still 0.
TEST(FontobjBasicFailureTest, FailedFontCreationEndsWithoutShowingTheWindow) {
  const struct {
    const char* fail;
    int creations;
  } cases[] = {{"D3DXCreateFontA@1", 1}, {"D3DXCreateFontA@2", 2}};
  for (const auto& c : cases) {
    tw::test::RunResult run =
        tw::test::RunProgram("fontobj_basic", "wait 100", {std::string("TEXTWAYS_FAIL=") + c.fail});
    ASSERT_EQ(run.exitCode, 0) << c.fail << ": " << run.errorText;
    EXPECT_EQ(tw::test::CountLines(run.trace, "D3DXCreateFontA("), c.creations) << c.fail;
    EXPECT_EQ(tw::test::CountLines(run.trace, "ShowWindow("), 0) << c.fail;
    EXPECT_EQ(tw::test::CountLines(run.trace, "DrawTextA("), 0) << c.fail;
  }
}

}  // namespace

}  // namespace tw::test
