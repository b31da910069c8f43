// gdi_text_basic as a user sees it: the ellipse and the text on the backdrop, repainted when
// uncovered; Esc does nothing; without a device the window never appears.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"

namespace {

using tw::testing::Image;

constexpr uint32_t kBackdrop = 0x323240;  // RGB(50, 50, 64)
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kYellow = 0xFFFF00;

Image Run(const std::string& script, tw::testing::RunResult* result = nullptr) {
  std::string path = tw::testing::TempPath("basic.png");
  tw::testing::RunResult run = tw::testing::RunProgram("gdi_text_basic", script + "; capture " + path);
  EXPECT_EQ(run.exitCode, 0) << run.errorText;
  Image image;
  EXPECT_TRUE(tw::testing::ReadPng(path, &image));
  if (result) *result = run;
  return image;
}

int Count(const Image& image, int left, int top, int right, int bottom, uint32_t color) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += image.At(x, y) == color;
  return n;
}

void ExpectEllipseAndText(const Image& image) {
  ASSERT_EQ(image.width, 724);  // 740 x 580 less the frame
  ASSERT_EQ(image.height, 541);
  EXPECT_EQ(image.At(105, 50), kWhite);  // inside: the default white brush
  EXPECT_EQ(image.At(12, 12), kBackdrop);  // outside the ellipse, inside its box
  EXPECT_EQ(image.At(5, 50), kBackdrop);
  EXPECT_GT(Count(image, 10, 48, 13, 53, kBlack), 0);    // the black outline at the left end
  EXPECT_GT(Count(image, 197, 48, 200, 53, kBlack), 0);  // and at the right end
  EXPECT_EQ(Count(image, 200, 10, 210, 90, kBlack), 0);

  // "Beautiful Korea": red glyphs in yellow cells from (100, 100), nothing else there.
  EXPECT_EQ(image.At(99, 104), kBackdrop);
  EXPECT_EQ(image.At(104, 99), kBackdrop);
  int red = Count(image, 100, 100, 160, 110, kRed);
  EXPECT_EQ(red + Count(image, 100, 100, 160, 110, kYellow), 60 * 10);
  EXPECT_GT(red, 30);
}

TEST(GdiTextBasic, ShowsTheEllipseAndTheText) { ExpectEllipseAndText(Run("wait 50")); }

TEST(GdiTextBasic, UncoveredPartIsPaintedAgain) {
  Image image = Run("wait 50; cover 0 0 400 300; wait 50; uncover; wait 50");
  ExpectEllipseAndText(image);
}

TEST(GdiTextBasic, EscDoesNothing) {
  tw::testing::RunResult run;
  Image image = Run("wait 50; key Esc; wait 50", &run);
  ExpectEllipseAndText(image);  // still there to be captured
  EXPECT_EQ(tw::testing::CountLines(run.trace, "DestroyWindow("), 0);
}

TEST(GdiTextBasic, WithoutADeviceTheWindowIsNeverShown) {
  tw::testing::RunResult run = tw::testing::RunProgram("gdi_text_basic", "wait 50", {"TEXTWAYS_FAIL=CreateDevice"});
  EXPECT_EQ(run.exitCode, 0) << run.errorText;
  EXPECT_EQ(tw::testing::CountLines(run.trace, "CreateDevice("), 1);
  EXPECT_EQ(tw::testing::CountLines(run.trace, "ShowWindow("), 0);
  EXPECT_EQ(tw::testing::CountLines(run.trace, "GetMessageW("), 0);
  EXPECT_EQ(tw::testing::CountLines(run.trace, "UnregisterClassW("), 1);
}

}  // namespace
