// gdi_text_basic as a user sees it: the ellipse and the text on the backdrop, repainted when
// uncovered; Esc does nothing; without a device the window never appears.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_run.h"

namespace tw::test {

namespace {

using tw::test::Image;

constexpr uint32_t kBackdrop = 0x323240;  // RGB(50, 50, 64)
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kYellow = 0xFFFF00;

Image RunAndCapture(const std::string& script, tw::test::RunResult* result = nullptr) {
  static int runs = 0;  // a fresh file per run: a stale capture must never pass for a new one
  std::string path = tw::test::TempPath("basic-" + std::to_string(runs++) + ".png");
  tw::test::RunResult run = tw::test::RunProgram("gdi_text_basic", script + "; capture " + path);
  EXPECT_EQ(run.exitCode, 0) << run.errorText;
  Image image;
  EXPECT_TRUE(tw::test::ReadPng(path, &image));
  if (result) *result = run;
  return image;
}

int Count(const Image& image, int left, int top, int right, int bottom, uint32_t color) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += image.At(x, y) == color;
  return n;
}

// `background`: what the client area shows where the program never paints.
void ExpectEllipseAndText(const Image& image, uint32_t background) {
  ASSERT_EQ(image.width, 724);  // 740 x 580 less the frame
  ASSERT_EQ(image.height, 541);
  EXPECT_EQ(image.At(105, 50), kWhite);  // inside: the default white brush
  EXPECT_EQ(image.At(12, 12), background);  // outside the ellipse, inside its box
  EXPECT_EQ(image.At(5, 50), background);
  EXPECT_GT(Count(image, 10, 48, 13, 53, kBlack), 0);    // the black outline at the left end
  EXPECT_GT(Count(image, 197, 48, 200, 53, kBlack), 0);  // and at the right end
  EXPECT_EQ(Count(image, 200, 10, 210, 90, kBlack), 0);

  // "Beautiful Korea": red glyphs in opaque yellow cells from (100, 100).
  EXPECT_EQ(image.At(99, 104), background);
  EXPECT_EQ(image.At(104, 99), background);
  EXPECT_EQ(Count(image, 100, 100, 160, 110, background), 0);
  EXPECT_GT(Count(image, 100, 100, 160, 110, kYellow), 60 * 10 / 2);
  EXPECT_GT(Count(image, 100, 100, 160, 110, kRed), 20);
}

TEST(GdiTextBasic, ShowsTheEllipseAndTheText) { ExpectEllipseAndText(RunAndCapture("wait 50"), kBackdrop); }

TEST(GdiTextBasic, UncoveredPartIsPaintedAgain) {
  Image image = RunAndCapture("wait 50; cover 0 0 400 300; wait 50; uncover; wait 50");
  const uint32_t leftByCover = image.At(300, 250);  // never painted by the program
  EXPECT_NE(leftByCover, kBackdrop);
  EXPECT_EQ(image.At(500, 400), kBackdrop);  // outside the cover
  ExpectEllipseAndText(image, leftByCover);
}

TEST(GdiTextBasic, EscDoesNothing) {
  tw::test::RunResult run;
  Image image = RunAndCapture("wait 50; key Esc; wait 50", &run);
  ExpectEllipseAndText(image, kBackdrop);  // still there to be captured
  EXPECT_EQ(tw::test::CountLines(run.trace, "DestroyWindow("), 0);
}

TEST(GdiTextBasic, WithoutADeviceTheWindowIsNeverShown) {
  tw::test::RunResult run = tw::test::RunProgram("gdi_text_basic", "wait 50", {"TEXTWAYS_FAIL=CreateDevice"});
  EXPECT_EQ(run.exitCode, 0) << run.errorText;
  EXPECT_EQ(tw::test::CountLines(run.trace, "CreateDevice("), 1);
  EXPECT_EQ(tw::test::CountLines(run.trace, "ShowWindow("), 0);
  EXPECT_EQ(tw::test::CountLines(run.trace, "GetMessageW("), 0);
  EXPECT_EQ(tw::test::CountLines(run.trace, "UnregisterClassW("), 1);
}

}  // namespace

}  // namespace tw::test
