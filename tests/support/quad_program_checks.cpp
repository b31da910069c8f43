/*
 * Runs the quad and glyph programs under scripts, captures their screens and checks the pixels and
 * traces. The expected picture is not stored: the test draws the same text into a surface of its
 * own, with the same font, and works out where each cell must appear. Capture underlies every
 * check that starts a program, and the first quad is expected at (50, 50).
 */
#include "tests/support/quad_program_checks.h"

#include <gtest/gtest.h>

#include "quads/quads.h"

namespace tw::test {

// The capture command is appended directly, so `script` must be empty or end with a separator, as
// kFrames does. Failures are recorded without stopping: the caller still gets an image, and
// `result` is filled either way.
Image Capture(const std::string& program, const std::string& script, const std::vector<std::string>& env,
              RunResult* result) {
  static int serial = 0;
  const std::string png = TempPath(program + "-" + std::to_string(serial++) + ".png");
  RunResult run = RunProgram(program, script + "capture " + png, env);
  EXPECT_EQ(run.exitCode, 0) << program << ": " << run.errorText;
  Image image;
  EXPECT_TRUE(ReadPng(png, &image)) << program;
  if (result) *result = run;
  return image;
}

GlyphMetrics::GlyphMetrics() {
  surface.font = CreateTextFont(20);
  CreateTextSurfaceDc(&surface, true);
}

GlyphMetrics::~GlyphMetrics() { ReleaseTextSurface(&surface); }

int GlyphMetrics::Advance(WCHAR c, RightBearing rule) {
  ABC abc = {};
  GetCharABCWidthsW(surface.dc, c, c, &abc);
  return GlyphAdvance(abc, rule);
}

int GlyphMetrics::LineHeight() { return GlyphLineHeight(surface.dc); }

TextExtent MeasuredTextExtent() {
  TextSurface surface;
  surface.font = CreateTextFont(20);
  CreateTextSurface(&surface, 256, 256, true);
  TextExtent extent = {};
  // 17 is the number of characters in kRowText, without the terminating null.
  MeasureText(surface.dc, kRowText, 17, &extent);
  ReleaseTextSurface(&surface);
  return extent;
}

bool ColumnDrawn(const Image& image, int x, int top, int bottom) {
  for (int y = top; y < bottom; ++y)
    if (image.At(x, y) != kClearBlue) return true;
  return false;
}

// The surface holds the text as the program draws it (TextOutW at (0, 0), or DrawTextW for the
// grid), key texels black and text green. The screen pen moves by advance + gap (and by line height
// + 4 per line feed in the grid), the texture pen by the advance alone (and by one line height per
// line feed).
void ExpectEachQuadShowsItsCell(const std::string& program, const WCHAR* text, GlyphForm form) {
  SCOPED_TRACE(program);
  GlyphMetrics m;
  const int lh = m.LineHeight();
  const RightBearing rule = form == GlyphForm::Pair ? RightBearing::PositiveOnly : RightBearing::Counted;
  SIZE extent = {};
  if (form == GlyphForm::Grid)
    MeasureGlyphBlock(m.surface.dc, text, &extent, BlockSpacing::Spaced);
  else
    MeasureGlyphRun(m.surface.dc, text, &extent, rule);
  const int w = form == GlyphForm::Pair ? FixedSurfaceSize : extent.cx;
  const int h = form == GlyphForm::Pair ? FixedSurfaceSize : extent.cy;
  RecreateTextSurfaceBitmap(&m.surface, w, h);
  ASSERT_NE(m.surface.bits, nullptr);
  RECT block = {0, 0, w, h};
  if (form == GlyphForm::Grid)
    DrawTextW(m.surface.dc, text, -1, &block, DT_NOPREFIX | DT_NOCLIP);
  else
    TextOutW(m.surface.dc, 0, 0, text, static_cast<int>(wcslen(text)));

  Image image = Capture(program, kFrames);
  const int gap = form == GlyphForm::Pair ? 0 : 2;
  int x = 50, y = 50, tx = 0, ty = 0, quads = 0, compared = 0;
  // A pair stops after two quads; the other forms run to the end of the text.
  for (const WCHAR* p = text; *p && (form != GlyphForm::Pair || quads < 2); ++p) {
    if (form == GlyphForm::Grid && *p == u'\n') {
      // With a line height of 20, the second row starts at y = 74 on screen but at row 20 of the
      // surface.
      x = 50, y += lh + 4, tx = 0, ty += lh;
      continue;
    }
    const int advance = m.Advance(*p, rule);
    // In a row or grid a space gets no quad, yet both pens still move past it below; in a pair it
    // counts as a quad like any other character.
    if (*p != u' ' || form == GlyphForm::Pair) {
      ++quads;
      // The texture's last row and column are left out: a coordinate of exactly 1 lies on its edge.
      for (int j = 0; j < lh && ty + j < h - 1; ++j)
        for (int i = 0; i < advance && tx + i < w - 1; ++i) {
          // The surface is read as rows of w words, top row first. The alpha that KeyedTexel adds
          // is masked off because ReadPng has cleared it from the capture.
          DWORD texel = KeyedTexel(m.surface.bits[(ty + j) * w + tx + i]);
          ASSERT_EQ(image.At(x + i, y + j), texel & 0xFFFFFF) << "quad " << quads << " at " << i << "," << j;
          ++compared;
        }
    }
    // After a first advance of 10, a row has x = 62 and tx = 10, while a pair has x = 60.
    x += advance + gap, tx += advance;
  }
  // kRowText has 17 characters, one of them a space, which leaves 16 quads; a grid text must also
  // hold 16 visible characters.
  EXPECT_EQ(quads, form == GlyphForm::Pair ? 2 : 16);
  // Guards against loops that compared next to nothing: 16 quads with a line height of 20 need at
  // least 16 * 19 * 3 = 912 pixels.
  EXPECT_GE(compared, quads * (lh - 1) * 3);  // every cell at least three columns wide
}

void ExpectWireframeShowsTheEdgesOfTheFirstCell(const std::string& program) {
  GlyphMetrics m;
  const int lh = m.LineHeight();
  const int advance = m.Advance(kRowText[0]);
  Image solid = Capture(program, kFrames);
  Image wire = Capture(program, std::string(kFrames) + kWireframe);
  EXPECT_NE(wire.At(50, 50 + lh / 2), kClearBlue) << program;  // left edge of the first cell
  int solidDrawn = 0, wireDrawn = 0;
  for (int y = 50; y < 50 + lh; ++y)
    for (int x = 50; x < 50 + advance; ++x) {
      solidDrawn += solid.At(x, y) != kClearBlue;
      wireDrawn += wire.At(x, y) != kClearBlue;
    }
  // Every pixel of the solid cell counts as drawn, since key texels show black and text green,
  // neither of them the clear blue.
  EXPECT_EQ(solidDrawn, advance * lh) << program;
  EXPECT_LT(wireDrawn, solidDrawn / 2) << program;
}

void ExpectManyFramesLeaveNoTextureOrSectionBehind(const std::string& program) {
  RunResult run;
  Capture(program, std::string(kFrames) + "repeat 200; wait 20; move 70 70; wait 20; move 71 70; end; ", {}, &run);
  const int frames = CountLines(run.trace, "DrawIndexedPrimitive(");
  // The 200 rounds send 400 moves only 20 ms apart, and not every move has to yield a frame, hence
  // the much lower bound.
  EXPECT_GT(frames, 150) << program;
  EXPECT_GE(CountLines(run.trace, "CreateDIBSection("), frames) << program;
  // Stops here on an empty trace, because back() needs an element; the live counts are looked for
  // in the last line only.
  ASSERT_FALSE(run.trace.empty());
  EXPECT_NE(run.trace.back().find("live-gdi=0 live-com=0"), std::string::npos) << program << run.trace.back();
}

void ExpectOnlyTheClearWithBuffersFailing(const std::string& program) {
  // Each fault gets a run of its own, so one failing call cannot hide how the program handles
  // another.
  for (const char* fault : {"CreateVertexBuffer", "CreateIndexBuffer", "Lock"}) {
    Image image = Capture(program, kFrames, {std::string("TEXTWAYS_FAIL=") + fault});
    int drawn = 0;
    for (uint32_t p : image.pixels) drawn += p != kClearBlue;
    EXPECT_EQ(drawn, 0) << program << " " << fault;
  }
}

void ExpectOnlyTheSetUpQuadWithoutTextures(const std::string& program) {
  Image image = Capture(program, kFrames, {"TEXTWAYS_FAIL=CreateTexture"});
  // The window reaches 10 pixels beyond the quad on each side: (99, 99) must be white and (100,
  // 99) already the clear colour.
  for (int y = 40; y < 110; ++y)
    for (int x = 40; x < 110; ++x) {
      bool inside = x >= 50 && y >= 50 && x < 100 && y < 100;
      ASSERT_EQ(image.At(x, y), inside ? 0xFFFFFFu : kClearBlue) << program << " " << x << "," << y;
    }
}

}  // namespace tw::test
