// gdi_text_backbuffer as a user sees it: the composed dark blue frame with its black-on-white
// readout and no magenta; Space's text box until the next frame; a whole frame after an uncover;
// the frame follows a resize.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace tw::test {

namespace {

using tw::test::Image;

constexpr uint32_t kFill = 0x141464;  // RGB(20, 20, 100)
constexpr uint32_t kBox = 0x401818;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kMagenta = 0xFF00FF;

Image RunAndCapture(const std::string& script, tw::test::RunResult* result = nullptr) {
  static int runs = 0;  // a fresh file per run: a stale capture must never pass for a new one
  std::string path = tw::test::TempPath("backbuffer-" + std::to_string(runs++) + ".png");
  tw::test::RunResult run = tw::test::RunProgram("gdi_text_backbuffer", script + "; capture " + path);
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

// Mouse moves slow enough for the pacer to let frames through (each move sends three messages: the
// first runs a frame, the two that follow at once do not).
const char* kFrames = "wait 500; move 60 60; wait 500; move 70 60; wait 500; move 80 60";

TEST(GdiTextBackbuffer, ShowsTheComposedFrame) {
  Image image = RunAndCapture(std::string(kFrames) + "; wait 100");
  ASSERT_EQ(image.width, 724);
  ASSERT_EQ(image.height, 541);
  ExpectComposedFrame(image);
}

TEST(GdiTextBackbuffer, TextBoxLastsUntilTheNextFrame) {
  Image boxed = RunAndCapture(std::string(kFrames) + "; key Space");  // its messages come too fast for a frame
  EXPECT_EQ(boxed.At(1, 1), kBox);
  EXPECT_EQ(boxed.At(127, 127), kBox);
  Image covered = RunAndCapture(std::string(kFrames) + "; key Space; wait 1000; move 90 60; wait 100");
  ExpectComposedFrame(covered);
}

TEST(GdiTextBackbuffer, TickedReadoutsNeverExceedSixty) {
  tw::test::RunResult run;
  // Bursts at varying paces: some let frames through, some do not.
  RunAndCapture(std::string(kFrames) +
                    "; repeat 10; move 100 100; wait 40; move 101 100; wait 60; move 102 100; wait 20; end",
                &run);
  // A message's line follows the lines of the calls made while handling it. Every frame not drawn
  // for WM_PAINT was let through by Tick and shows a rate of at most 60.
  std::vector<double> pending;
  int ticked = 0;
  for (const std::string& line : run.trace) {
    size_t fps = line.find("TextOutW(");
    if (fps != std::string::npos) {
      fps = line.find("FPS ; ", fps);
      ASSERT_NE(fps, std::string::npos) << line;
      pending.push_back(std::strtod(line.c_str() + fps + 6, nullptr));
      continue;
    }
    if (line.find(" WndProc(") == std::string::npos) continue;
    if (line.find("WndProc(WM_PAINT") == std::string::npos) {
      for (double rate : pending) EXPECT_LE(rate, 60.0) << line;
      ticked += static_cast<int>(pending.size());
    }
    pending.clear();
  }
  EXPECT_GE(ticked, 3);
}

// Uncovering part of the window repaints it through WM_PAINT, where the frame is drawn through the
// class DC that GetDC returns: the whole frame lands, the same as when the whole client area is
// invalidated at that moment (covering sends no message, so both runs see the same messages at the
// same times and compose the same frame).
TEST(GdiTextBackbuffer, UncoveringShowsOneWholeFrame) {
  const std::string before = "wait 1000; move 300 300; wait 10; ";
  Image uncovered = RunAndCapture(before + "cover 50 0 20 40; wait 5; uncover");
  Image invalidated = RunAndCapture(before + "wait 5; invalidate");
  ASSERT_EQ(uncovered.width, invalidated.width);
  ExpectComposedFrame(uncovered);
  int differing = 0;
  for (size_t i = 0; i < uncovered.pixels.size(); ++i) differing += uncovered.pixels[i] != invalidated.pixels[i];
  EXPECT_EQ(differing, 0) << "the window after uncovering mixes two frames";
}

TEST(GdiTextBackbuffer, FrameFollowsTheNewClientSize) {
  Image image = RunAndCapture(std::string(kFrames) + "; resize 500 400; wait 500; move 50 50; wait 500; move 52 50; wait 100");
  ASSERT_EQ(image.width, 484);
  ASSERT_EQ(image.height, 361);
  ExpectComposedFrame(image);
}

}  // namespace

}  // namespace tw::test
