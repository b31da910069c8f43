// gdi_text_backbuffer as a user sees it: the composed dark blue frame with its black-on-white
// readout and no magenta; Space's text box until the next frame; the frame follows a resize.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/program_run.h"

namespace {

using tw::testing::Image;

constexpr uint32_t kFill = 0x141464;  // RGB(20, 20, 100)
constexpr uint32_t kBox = 0x401818;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kMagenta = 0xFF00FF;

Image Run(const std::string& script, tw::testing::RunResult* result = nullptr) {
  std::string path = tw::testing::TempPath("backbuffer.png");
  tw::testing::RunResult run = tw::testing::RunProgram("gdi_text_backbuffer", script + "; capture " + path);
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

// The readout's cell starts at (10, 16): white background with black glyphs, fill elsewhere.
void ExpectComposedFrame(const Image& image) {
  EXPECT_EQ(Count(image, 0, 0, image.width, image.height, kMagenta), 0);
  EXPECT_EQ(image.At(image.width - 1, image.height - 1), kFill);
  EXPECT_EQ(image.At(300, 300), kFill);
  EXPECT_EQ(image.At(9, 20), kFill);
  EXPECT_EQ(image.At(20, 15), kFill);
  EXPECT_EQ(Count(image, 0, 0, 128, 128, kBox), 0);
  EXPECT_GT(Count(image, 10, 16, 110, 30, kWhite), 100);
  EXPECT_GT(Count(image, 10, 16, 110, 30, kBlack), 30);
}

const char* kFrames = "wait 50; move 60 60; wait 30; move 70 60; wait 30; move 80 60; wait 30";

TEST(GdiTextBackbuffer, ShowsTheComposedFrame) {
  Image image = Run(kFrames);
  ASSERT_EQ(image.width, 724);
  ASSERT_EQ(image.height, 541);
  ExpectComposedFrame(image);
}

TEST(GdiTextBackbuffer, TextBoxLastsUntilTheNextFrame) {
  Image boxed = Run(std::string(kFrames) + "; key Space");
  EXPECT_EQ(boxed.At(1, 1), kBox);
  EXPECT_EQ(boxed.At(127, 127), kBox);
  Image covered = Run(std::string(kFrames) + "; key Space; wait 50; move 90 60; wait 30");
  ExpectComposedFrame(covered);
}

TEST(GdiTextBackbuffer, TickedReadoutsNeverExceedSixty) {
  tw::testing::RunResult run;
  Run(std::string(kFrames) + "; repeat 20; move 100 100; wait 5; move 101 100; wait 25; end", &run);
  // Frames run by Tick follow mouse moves; their readouts show the rate that let them through.
  int ticked = 0;
  bool afterMouseMove = false;
  for (const std::string& line : run.trace) {
    if (line.find("WndProc(WM_") != std::string::npos) afterMouseMove = line.find("WndProc(WM_MOUSEMOVE") != std::string::npos;
    size_t at = line.find("TextOutW(");
    if (at == std::string::npos || !afterMouseMove) continue;
    size_t fps = line.find("FPS ; ", at);
    ASSERT_NE(fps, std::string::npos) << line;
    double rate = std::strtod(line.c_str() + fps + 6, nullptr);
    EXPECT_LE(rate, 60.0) << line;
    ++ticked;
  }
  EXPECT_GT(ticked, 5);
}

TEST(GdiTextBackbuffer, FrameFollowsTheNewClientSize) {
  Image image = Run(std::string(kFrames) + "; resize 500 400; wait 50; move 50 50; wait 30; move 52 50; wait 30");
  ASSERT_EQ(image.width, 484);
  ASSERT_EQ(image.height, 361);
  ExpectComposedFrame(image);
}

}  // namespace
