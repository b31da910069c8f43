// glyph_quads_row, glyph_quads_two_lines and glyph_quads_grid run headless and captured: where their
// glyph quads lie on screen, how many they draw, wireframe, and failing resources.
#include <gtest/gtest.h>

#include "quads/quads.h"
#include "quads/tests/test_device.h"
#include "tests/support/program_run.h"
#include "textsurface/textsurface.h"

namespace {

using namespace tw::test;

constexpr uint32_t kBlue = 0x0000FF;
const char kFrames[] = "wait 100; move 60 60; wait 100; move 61 60; wait 100; move 62 60; ";
const WCHAR kRowText[] = u"퇴근전 커밋!..asFF.고고씽";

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

// The surface font's advances and line height, as the programs measure them.
class Metrics {
 public:
  Metrics() {
    surface.font = CreateTextFont(20);
    CreateTextSurfaceDc(&surface, true);
  }
  ~Metrics() { ReleaseTextSurface(&surface); }
  int Advance(WCHAR c, RightBearing rule = RightBearing::Counted) {
    ABC abc = {};
    GetCharABCWidthsW(surface.dc, c, c, &abc);
    return GlyphAdvance(abc, rule);
  }
  int LineHeight() { return GlyphLineHeight(surface.dc); }
  TextSurface surface;
};

// Whether column x holds any drawn pixel between rows top and bottom (exclusive).
bool ColumnDrawn(const Image& image, int x, int top, int bottom) {
  for (int y = top; y < bottom; ++y)
    if (image.At(x, y) != kBlue) return true;
  return false;
}

TEST(GlyphQuadsRow, SixteenQuadsInOneRowTwoPixelsApart) {
  Metrics m;
  const int lh = m.LineHeight();
  RunResult run;
  Image image = Capture("glyph_quads_row", kFrames, {}, &run);
  EXPECT_GT(CountLines(run.trace, "DrawIndexedPrimitive(4, 0, 0, 64, 0, 32)"), 0);
  EXPECT_EQ(image.At(49, 55), kBlue);
  int x = 50;
  for (const WCHAR* p = kRowText; *p; ++p) {
    const int advance = m.Advance(*p);
    if (*p != u' ') {
      EXPECT_NE(image.At(x, 50), kBlue) << "glyph at " << x;  // each quad is a black cell
      EXPECT_NE(image.At(x + advance - 1, 50 + lh - 1), kBlue) << "glyph at " << x;
    }
    EXPECT_FALSE(ColumnDrawn(image, x + advance, 50, 50 + lh)) << "gap at " << x + advance;
    EXPECT_FALSE(ColumnDrawn(image, x + advance + 1, 50, 50 + lh)) << "gap at " << x + advance + 1;
    x += advance + 2;
  }
  EXPECT_EQ(image.At(60, 50 + lh), kBlue);
  EXPECT_EQ(image.At(60, 49), kBlue);
}

TEST(GlyphQuadsTwoLines, TwoAdjoiningCellsAtTheOrigin) {
  Metrics m;
  const int lh = m.LineHeight();
  const int width = m.Advance(kRowText[0], RightBearing::PositiveOnly) + m.Advance(kRowText[1], RightBearing::PositiveOnly);
  RunResult run;
  Image image = Capture("glyph_quads_two_lines", kFrames, {}, &run);
  EXPECT_GT(CountLines(run.trace, "DrawIndexedPrimitive(4, 0, 0, 8, 0, 4)"), 0);
  for (int y = 45; y < 50 + lh + 5; ++y)
    for (int x = 45; x < 50 + width + 5; ++x) {
      bool inside = x >= 50 && y >= 50 && x < 50 + width && y < 50 + lh;
      ASSERT_EQ(image.At(x, y) != kBlue, inside) << x << "," << y;
    }
}

TEST(GlyphQuadsGrid, ThreeRowsOfSevenFiveAndFourQuads) {
  Metrics m;
  const int lh = m.LineHeight();
  RunResult run;
  Image image = Capture("glyph_quads_grid", kFrames, {}, &run);
  EXPECT_GT(CountLines(run.trace, "DrawIndexedPrimitive(4, 0, 0, 64, 0, 32)"), 0);
  EXPECT_GT(CountLines(run.trace, "SetSamplerState(0, 1, 3)"), 0);
  const WCHAR* rows[] = {u"퇴근 커밋!..", u"asFF.", u"고고씽."};
  for (int r = 0; r < 3; ++r) {
    const int top = 50 + r * (lh + 4);
    EXPECT_NE(image.At(50, top), kBlue) << r;  // every row starts again at x = 50
    EXPECT_EQ(image.At(49, top), kBlue) << r;
    EXPECT_FALSE(ColumnDrawn(image, 50, top - 4, top)) << r;  // 4 pixels between rows
    int x = 50;
    for (const WCHAR* p = rows[r]; *p; ++p) x += m.Advance(*p) + 2;
    EXPECT_NE(image.At(x - 3, top), kBlue) << r;  // the row's last cell
    EXPECT_FALSE(ColumnDrawn(image, x - 2, top, top + lh)) << r;
    EXPECT_FALSE(ColumnDrawn(image, x + 5, top, top + lh)) << r;
  }
  EXPECT_FALSE(ColumnDrawn(image, 50, 50 + 3 * (lh + 4) - 4, 50 + 3 * (lh + 4) + lh));  // no fourth row
}

// What each glyph quad shows: the cell of its character in the text as the program draws it into its
// surface (TextOutW at (0, 0), or DrawTextW for the grid), key texels black and text green. The
// screen pen moves by advance + gap (and by line height + 4 per line feed in the grid), the texture
// pen by the advance alone (and by one line height per line feed).
TEST(GlyphPrograms, EachQuadShowsItsCharactersCellOfTheText) {
  enum class Form { Row, Pair, Grid };
  struct Case {
    const char* program;
    const WCHAR* text;
    Form form;
  } cases[] = {
      {"glyph_quads_row", kRowText, Form::Row},
      {"glyph_quads_two_lines", kRowText, Form::Pair},
      {"glyph_quads_grid", u"퇴근 커밋!..\nasFF.\n고고씽.", Form::Grid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Metrics m;
    const int lh = m.LineHeight();
    const RightBearing rule = c.form == Form::Pair ? RightBearing::PositiveOnly : RightBearing::Counted;
    SIZE extent = {};
    if (c.form == Form::Grid)
      MeasureGlyphBlock(m.surface.dc, c.text, &extent, BlockSpacing::Spaced);
    else
      MeasureGlyphRun(m.surface.dc, c.text, &extent, rule);
    const int w = c.form == Form::Pair ? FixedSurfaceSize : extent.cx;
    const int h = c.form == Form::Pair ? FixedSurfaceSize : extent.cy;
    RecreateTextSurfaceBitmap(&m.surface, w, h);
    ASSERT_NE(m.surface.bits, nullptr);
    RECT block = {0, 0, w, h};
    if (c.form == Form::Grid)
      DrawTextW(m.surface.dc, c.text, -1, &block, DT_NOPREFIX | DT_NOCLIP);
    else
      TextOutW(m.surface.dc, 0, 0, c.text, static_cast<int>(wcslen(c.text)));

    Image image = Capture(c.program, kFrames);
    const int gap = c.form == Form::Pair ? 0 : 2;
    int x = 50, y = 50, tx = 0, ty = 0, quads = 0, compared = 0;
    for (const WCHAR* p = c.text; *p && (c.form != Form::Pair || quads < 2); ++p) {
      if (c.form == Form::Grid && *p == u'\n') {
        x = 50, y += lh + 4, tx = 0, ty += lh;
        continue;
      }
      const int advance = m.Advance(*p, rule);
      if (*p != u' ' || c.form == Form::Pair) {
        ++quads;
        // The texture's last row and column are left out: a coordinate of exactly 1 lies on its edge.
        for (int j = 0; j < lh && ty + j < h - 1; ++j)
          for (int i = 0; i < advance && tx + i < w - 1; ++i) {
            DWORD texel = KeyedTexel(m.surface.bits[(ty + j) * w + tx + i]);
            ASSERT_EQ(image.At(x + i, y + j), texel & 0xFFFFFF) << "quad " << quads << " at " << i << "," << j;
            ++compared;
          }
      }
      x += advance + gap, tx += advance;
    }
    EXPECT_EQ(quads, c.form == Form::Pair ? 2 : 16);
    EXPECT_GE(compared, quads * (lh - 1) * 3);  // every cell at least three columns wide
  }
}

TEST(GlyphPrograms, WireframeShowsTheEdgesOfEachCell) {
  Metrics m;
  const int lh = m.LineHeight();
  const int advance = m.Advance(kRowText[0]);
  for (const char* program : {"glyph_quads_row", "glyph_quads_two_lines", "glyph_quads_grid"}) {
    Image solid = Capture(program, kFrames);
    Image wire = Capture(program, std::string(kFrames) + "key F1; wait 100; move 63 60; wait 100; move 64 60; ");
    EXPECT_NE(wire.At(50, 50 + lh / 2), kBlue) << program;  // left edge of the first cell
    int solidDrawn = 0, wireDrawn = 0;
    for (int y = 50; y < 50 + lh; ++y)
      for (int x = 50; x < 50 + advance; ++x) {
        solidDrawn += solid.At(x, y) != kBlue;
        wireDrawn += wire.At(x, y) != kBlue;
      }
    EXPECT_EQ(solidDrawn, advance * lh) << program;
    EXPECT_LT(wireDrawn, solidDrawn / 2) << program;
  }
}

TEST(GlyphPrograms, ManyFramesLeaveNoTextureOrSectionBehind) {
  for (const char* program : {"glyph_quads_row", "glyph_quads_grid"}) {
    RunResult run;
    Capture(program, std::string(kFrames) + "repeat 200; wait 20; move 70 70; wait 20; move 71 70; end; ", {}, &run);
    const int frames = CountLines(run.trace, "DrawIndexedPrimitive(");
    EXPECT_GT(frames, 150) << program;
    // Every frame replaces its texture and DIB section; all are gone once the program has ended.
    EXPECT_GE(CountLines(run.trace, "CreateDIBSection("), frames) << program;
    ASSERT_FALSE(run.trace.empty());
    EXPECT_NE(run.trace.back().find("live-gdi=0 live-com=0"), std::string::npos) << program << run.trace.back();
  }
}

TEST(GlyphPrograms, RunOnWithResourcesFailing) {
  for (const char* program : {"glyph_quads_row", "glyph_quads_two_lines", "glyph_quads_grid"}) {
    for (const char* fault : {"CreateVertexBuffer", "CreateIndexBuffer", "Lock"}) {
      Image image = Capture(program, kFrames, {std::string("TEXTWAYS_FAIL=") + fault});
      int drawn = 0;
      for (uint32_t p : image.pixels) drawn += p != kBlue;
      EXPECT_EQ(drawn, 0) << program << " " << fault;  // only the blue clear
    }
    // Without textures the layouts fail before writing quads: the 50 x 50 quad of set-up is drawn
    // untextured (white) at the origin, and nothing else.
    Image image = Capture(program, kFrames, {"TEXTWAYS_FAIL=CreateTexture"});
    for (int y = 40; y < 110; ++y)
      for (int x = 40; x < 110; ++x) {
        bool inside = x >= 50 && y >= 50 && x < 100 && y < 100;
        ASSERT_EQ(image.At(x, y), inside ? 0xFFFFFFu : kBlue) << program << " " << x << "," << y;
      }
  }
}

}  // namespace
