// dib_text_sprite: the 128 x 128 square at (50, 50) is black without text in the first frame and
// carries the green text from the second; the sprite shows no texture alpha.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace tw::test {

namespace {

using tw::test::Image;

// Each "wait 500; move" lets one frame through the pacer.
const char kScript[] = "wait 500; move 60 60; capture {first}; wait 500; move 61 60; capture {second}";

std::string Script(const std::string& first, const std::string& second) {
  std::string script = kScript;
  script.replace(script.find("{first}"), 7, first);
  script.replace(script.find("{second}"), 8, second);
  return script;
}

TEST(DibTextSpriteTest, FirstFrameShowsTheSquareWithoutTextThenWithIt) {
  const std::string first = tw::test::TempPath("first.png"), second = tw::test::TempPath("second.png");
  tw::test::RunResult run = tw::test::RunProgram("dib_text_sprite", Script(first, second));
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  Image a, b;
  ASSERT_TRUE(tw::test::ReadPng(first, &a));
  ASSERT_TRUE(tw::test::ReadPng(second, &b));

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

// The index of the first trace line holding `needle`, or -1.
int FirstLine(const std::vector<std::string>& trace, const std::string& needle) {
  for (size_t i = 0; i < trace.size(); ++i)
    if (trace[i].find(needle) != std::string::npos) return static_cast<int>(i);
  return -1;
}

TEST(DibTextSpriteTest, CleanupReleasesSpriteTextureSurfaceDeviceThenDirect3D) {
  tw::test::RunResult run = tw::test::RunProgram("dib_text_sprite", "wait 500; move 60 60; key Esc");
  ASSERT_EQ(run.exitCode, 0) << run.errorText;
  const char* order[] = {"ID3DXSprite::Release(", "IDirect3DTexture9::Release(", "DeleteDC(",
                         "IDirect3DDevice9::Release(", "IDirect3D9::Release("};
  int previous = -1;
  for (const char* step : order) {
    const int at = FirstLine(run.trace, step);
    EXPECT_GT(at, previous) << step;
    previous = at;
  }
  EXPECT_EQ(tw::test::CountLines(run.trace, "exit live-gdi=0 live-com=0"), 1);
}

// Without the sprite no batch is drawn; without the texture nothing is filled or transferred and
// the sprite's draw has nothing to show. Either way the frames show the clear colour alone.
TEST(DibTextSpriteTest, MissingSpriteOrTextureLeavesTheClearedFrame) {
  const struct {
    const char* fail;
    const char* absent;
  } cases[] = {{"D3DXCreateSprite", "ID3DXSprite::Begin("}, {"CreateTexture", "LockRect("}};
  for (const auto& c : cases) {
    const std::string shot = tw::test::TempPath(std::string(c.fail) + ".png");
    tw::test::RunResult run = tw::test::RunProgram(
        "dib_text_sprite", Script(shot, shot), {std::string("TEXTWAYS_FAIL=") + c.fail});
    ASSERT_EQ(run.exitCode, 0) << c.fail << ": " << run.errorText;
    EXPECT_GE(tw::test::CountLines(run.trace, "TextOutW("), 2) << c.fail;  // the frames still ran
    EXPECT_EQ(tw::test::CountLines(run.trace, c.absent), 0) << c.fail;
    EXPECT_EQ(tw::test::CountLines(run.trace, "exit live-gdi=0 live-com=0"), 1) << c.fail;
    Image image;
    ASSERT_TRUE(tw::test::ReadPng(shot, &image));
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) ASSERT_EQ(image.At(x, y), 0x0000FFu) << c.fail << " at " << x << ", " << y;
  }
}

}  // namespace

}  // namespace tw::test
