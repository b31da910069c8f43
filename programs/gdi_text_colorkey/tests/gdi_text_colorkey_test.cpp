// gdi_text_colorkey as a user sees it: a black 256 x 256 square at (50, 50) with the word in green,
// no magenta left; painted again identically when uncovered.
#include <gtest/gtest.h>

#include <string>

#include <vector>

#include "tests/support/program_run.h"
#include "textsurface/textsurface.h"

namespace tw::test {

namespace {

using tw::test::Image;

constexpr uint32_t kBackdrop = 0x282840;
constexpr uint32_t kBlack = 0x000000, kGreen = 0x00FF00, kMagenta = 0xFF00FF;

Image RunAndCapture(const std::string& script) {
  static int runs = 0;  // a fresh file per run: a stale capture must never pass for a new one
  std::string path = tw::test::TempPath("colorkey-" + std::to_string(runs++) + ".png");
  tw::test::RunResult run = tw::test::RunProgram("gdi_text_colorkey", script + "; capture " + path);
  EXPECT_EQ(run.exitCode, 0) << run.errorText;
  Image image;
  EXPECT_TRUE(tw::test::ReadPng(path, &image));
  return image;
}

int Count(const Image& image, int left, int top, int right, int bottom, uint32_t color) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += image.At(x, y) == color;
  return n;
}

// `background`: what the client area shows around the square, where the program never paints.
void ExpectKeyedSquare(const Image& image, uint32_t background) {
  ASSERT_EQ(image.width, 784);  // 800 x 600 less the frame
  ASSERT_EQ(image.height, 561);
  const int black = Count(image, 50, 50, 306, 306, kBlack);
  const int green = Count(image, 50, 50, 306, 306, kGreen);
  EXPECT_EQ(black + green, 256 * 256);  // the former key is black: no magenta, nothing else
  EXPECT_EQ(Count(image, 0, 0, image.width, image.height, kMagenta), 0);
  EXPECT_GT(green, 80);                                   // two 30-pixel glyphs
  EXPECT_EQ(green, Count(image, 90, 80, 306, 120, kGreen));  // all of it from (90, 80), one line tall
  EXPECT_EQ(image.At(49, 100), background);
  EXPECT_EQ(image.At(306, 100), background);
  EXPECT_EQ(image.At(100, 49), background);
  EXPECT_EQ(image.At(100, 306), background);
}

TEST(GdiTextColorkey, ShowsTheConvertedSquare) {
  ExpectKeyedSquare(RunAndCapture("wait 50; move 400 400; wait 50"), kBackdrop);
}

std::vector<uint32_t> Square(const Image& image) {
  std::vector<uint32_t> pixels;
  for (int y = 50; y < 306; ++y)
    for (int x = 50; x < 306; ++x) pixels.push_back(image.At(x, y));
  return pixels;
}

TEST(GdiTextColorkey, UncoveringRepaintsTheSameSquare) {
  Image first = RunAndCapture("wait 50");
  Image again = RunAndCapture("wait 50; cover 0 0 400 400; wait 20; uncover; wait 20; cover 100 100 300 300; wait 20; uncover; wait 20");
  ExpectKeyedSquare(again, again.At(20, 20));  // around it, what the cover left
  EXPECT_NE(again.At(20, 20), kBackdrop);
  EXPECT_EQ(Square(again), Square(first));
}

// Pixel for pixel: the word drawn at (40, 30) of a key-filled 256 x 256 surface in the 30-pixel
// surface font, converted by the colour-key rule, copied to (50, 50).
TEST(GdiTextColorkey, SquareIsTheConvertedSurfacePixelForPixel) {
  TextSurface surface;
  surface.font = CreateTextFont(30);
  CreateTextSurface(&surface, 256, 256, true);
  ASSERT_NE(surface.bits, nullptr);
  TextOutW(surface.dc, 40, 30, u"원본", 2);
  ConvertColorKeyInPlace(surface.bits, 256, 256);
  Image image = RunAndCapture("wait 50");
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      ASSERT_EQ(image.At(50 + x, 50 + y), surface.bits[y * 256 + x] & 0xFFFFFF) << x << "," << y;
  ReleaseTextSurface(&surface);
}

}  // namespace

}  // namespace tw::test
