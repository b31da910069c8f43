// quad_indexed_basic, quad_text_textout and quad_text_fitted run headless and captured, solid and in
// wireframe (F1), and with their resources made to fail.
#include <gtest/gtest.h>

#include "quads/quads.h"
#include "quads/tests/test_device.h"
#include "tests/support/program_run.h"
#include "textsurface/textsurface.h"

namespace {

using namespace tw::test;

constexpr uint32_t kBlue = 0x0000FF, kBlack = 0x000000, kGreen = 0x00FF00, kMagenta = 0xFF00FF;
const char kFrames[] = "wait 100; move 60 60; wait 100; move 61 60; wait 100; move 62 60; ";
const char kWireframe[] = "key F1; wait 100; move 63 60; wait 100; move 64 60; ";

Image Capture(const std::string& program, const std::string& script, const std::vector<std::string>& env = {},
              RunResult* result = nullptr) {
  static int serial = 0;
  const std::string png = TempPath(program + "-" + std::to_string(serial++) + ".png");
  RunResult run = RunProgram(program, script + "capture " + png, env);
  EXPECT_EQ(run.exitCode, 0) << program << ": " << run.errorText;
  Image image;
  EXPECT_TRUE(ReadPng(png, &image)) << program;
  if (result) *result = run;
  return image;
}

// The extent the programs measure for their string with the surface font.
TextExtent MeasuredExtent() {
  TextSurface surface;
  surface.font = CreateTextFont(20);
  CreateTextSurface(&surface, 256, 256, true);
  TextExtent extent = {};
  MeasureText(surface.dc, u"퇴근전 커밋!..asFF.고고씽", 17, &extent);
  ReleaseTextSurface(&surface);
  return extent;
}

TEST(QuadIndexedBasic, GouraudSquareAndItsWireframe) {
  RunResult run;
  Image solid = Capture("quad_indexed_basic", kFrames, {}, &run);
  ASSERT_EQ(solid.width, 624);
  // Gouraud shading between the corners: red top left, green bottom right, cyan at the other two,
  // and halfway along the shared diagonal the mean of red and green.
  auto near = [&](int x, int y, uint32_t rgb) {
    uint32_t p = solid.At(x, y);
    for (int shift : {16, 8, 0}) {
      int got = static_cast<int>(p >> shift & 0xFF), want = static_cast<int>(rgb >> shift & 0xFF);
      if (got < want - 3 || got > want + 3) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(50, 50, 0xFF0000)) << std::hex << solid.At(50, 50);
  EXPECT_TRUE(near(249, 249, 0x00FF00)) << std::hex << solid.At(249, 249);
  EXPECT_TRUE(near(249, 50, 0x00FFFF)) << std::hex << solid.At(249, 50);
  EXPECT_TRUE(near(50, 249, 0x00FFFF)) << std::hex << solid.At(50, 249);
  EXPECT_TRUE(near(150, 150, 0x808000)) << std::hex << solid.At(150, 150);
  EXPECT_EQ(solid.At(49, 100), kBlue);
  EXPECT_EQ(solid.At(250, 100), kBlue);  // covers 50 to 249
  EXPECT_EQ(solid.At(100, 250), kBlue);
  for (int x = 50; x < 250; x += 7)
    for (int y = 50; y < 250; y += 7) ASSERT_NE(solid.At(x, y), kBlue) << x << "," << y;
  EXPECT_GT(CountLines(run.trace, "DrawIndexedPrimitive(4, 0, 0, 5, 0, 2)"), 0);

  Image wire = Capture("quad_indexed_basic", std::string(kFrames) + kWireframe);
  EXPECT_EQ(wire.At(150, 100), kBlue);  // inside, off the diagonal
  EXPECT_EQ(wire.At(100, 150), kBlue);
  EXPECT_NE(wire.At(50, 150), kBlue);   // left edge
  EXPECT_NE(wire.At(150, 150), kBlue);  // the diagonal
  Image back = Capture("quad_indexed_basic", std::string(kFrames) + kWireframe + kWireframe);
  EXPECT_NE(back.At(150, 100), kBlue);  // F1 twice: solid again
}

TEST(QuadTextTextout, BlackAreaIsExactlyTheMeasuredExtentWithMagentaBeyond) {
  const TextExtent extent = MeasuredExtent();
  ASSERT_GT(extent.cx, 100);
  ASSERT_LT(extent.cx, 256);
  Image image = Capture("quad_text_textout", kFrames);
  int green = 0;
  for (int y = 50; y < 306; ++y)
    for (int x = 50; x < 306; ++x) {
      uint32_t p = image.At(x, y);
      bool inside = x < 50 + extent.cx && y < 50 + extent.cy;
      if (inside) {
        ASSERT_TRUE(p == kBlack || p == kGreen) << x << "," << y << " " << std::hex << p;
        green += p == kGreen;
      } else {
        ASSERT_EQ(p, kMagenta) << x << "," << y;
      }
    }
  EXPECT_GT(green, 100);
  EXPECT_EQ(image.At(306, 100), kBlue);
  EXPECT_EQ(image.At(100, 306), kBlue);
  EXPECT_EQ(image.At(49, 49), kBlue);

  Image wire = Capture("quad_text_textout", std::string(kFrames) + kWireframe);
  EXPECT_EQ(wire.At(200, 100), kBlue);     // inside, off the diagonal
  EXPECT_EQ(wire.At(306, 200), kMagenta);  // the right edge (x = 306), in the texture's colour there
  EXPECT_EQ(wire.At(200, 200), kMagenta);  // the diagonal

  // Without the texture the surface is left unprepared and the square is drawn untextured.
  Image untextured = Capture("quad_text_textout", kFrames, {"TEXTWAYS_FAIL=CreateTexture"});
  EXPECT_EQ(untextured.At(50, 50), 0xFFFFFFu);
  EXPECT_EQ(untextured.At(305, 305), 0xFFFFFFu);
  EXPECT_EQ(untextured.At(306, 306), kBlue);
}

TEST(QuadTextFitted, QuadTakesTheMeasuredExtentAtTheTextOrigin) {
  const TextExtent extent = MeasuredExtent();
  RunResult run;
  Image image = Capture("quad_text_fitted", kFrames, {}, &run);
  for (int y = 40; y < 50 + extent.cy + 10; ++y)
    for (int x = 40; x < 50 + extent.cx + 10; ++x) {
      bool inside = x >= 50 && y >= 50 && x < 50 + extent.cx && y < 50 + extent.cy;
      ASSERT_EQ(image.At(x, y) != kBlue, inside) << x << "," << y;
    }
  // Inside, the text as the surface holds it, key black and text green (u = x / 255 keeps every
  // column but the texture's last on its own texel).
  TextSurface surface;
  surface.font = CreateTextFont(20);
  CreateTextSurface(&surface, 256, 256, true);
  TextOutW(surface.dc, 0, 0, u"퇴근전 커밋!..asFF.고고씽", 17);
  for (int y = 0; y < extent.cy; ++y)
    for (int x = 0; x < extent.cx; ++x)
      ASSERT_EQ(image.At(50 + x, 50 + y), KeyedTexel(surface.bits[y * 256 + x]) & 0xFFFFFF) << x << "," << y;
  ReleaseTextSurface(&surface);

  Image wire = Capture("quad_text_fitted", std::string(kFrames) + kWireframe);
  EXPECT_NE(wire.At(50, 50 + extent.cy / 2), kBlue);  // left edge
  EXPECT_EQ(wire.At(50 + extent.cx / 2, 50 + extent.cy / 4), kBlue);  // above the diagonal, inside
}

TEST(QuadTextFitted, WithoutATextureTheFirstQuadShowsUntextured) {
  Image image = Capture("quad_text_fitted", kFrames, {"TEXTWAYS_FAIL=CreateTexture"});
  EXPECT_EQ(image.At(50, 50), 0xFFFFFFu);  // diffuse white, no texture
  EXPECT_EQ(image.At(99, 99), 0xFFFFFFu);
  EXPECT_EQ(image.At(100, 60), kBlue);
  EXPECT_EQ(image.At(60, 100), kBlue);
}

TEST(QuadPrograms, RunOnWithBuffersOrLocksFailing) {
  for (const char* program : {"quad_indexed_basic", "quad_text_textout", "quad_text_fitted"})
    for (const char* fault : {"CreateVertexBuffer", "CreateIndexBuffer", "Lock"}) {
      Image image = Capture(program, kFrames, {std::string("TEXTWAYS_FAIL=") + fault});
      int drawn = 0;
      for (uint32_t p : image.pixels) drawn += p != kBlue;
      EXPECT_EQ(drawn, 0) << program << " " << fault;  // only the blue clear
    }
}

}  // namespace
