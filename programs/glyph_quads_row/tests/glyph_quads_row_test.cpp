// glyph_quads_row run headless and captured: where its glyph quads lie on screen, how many it
// draws, what each shows, wireframe, many frames and failing resources.
#include <gtest/gtest.h>

#include "quads/quads.h"
#include "tests/support/quad_program_checks.h"
#include "textsurface/textsurface.h"

namespace tw::test {
namespace {

TEST(GlyphQuadsRow, SixteenQuadsInOneRowTwoPixelsApart) {
  GlyphMetrics m;
  const int lh = m.LineHeight();
  RunResult run;
  Image image = Capture("glyph_quads_row", kFrames, {}, &run);
  EXPECT_GT(CountLines(run.trace, "DrawIndexedPrimitive(4, 0, 0, 64, 0, 32)"), 0);
  EXPECT_EQ(image.At(49, 55), kClearBlue);
  int x = 50;
  for (const WCHAR* p = kRowText; *p; ++p) {
    const int advance = m.Advance(*p);
    if (*p != u' ') {
      EXPECT_NE(image.At(x, 50), kClearBlue) << "glyph at " << x;  // each quad is a black cell
      EXPECT_NE(image.At(x + advance - 1, 50 + lh - 1), kClearBlue) << "glyph at " << x;
    }
    EXPECT_FALSE(ColumnDrawn(image, x + advance, 50, 50 + lh)) << "gap at " << x + advance;
    EXPECT_FALSE(ColumnDrawn(image, x + advance + 1, 50, 50 + lh)) << "gap at " << x + advance + 1;
    x += advance + 2;
  }
  EXPECT_EQ(image.At(60, 50 + lh), kClearBlue);
  EXPECT_EQ(image.At(60, 49), kClearBlue);
}

TEST(GlyphQuadsRow, EachQuadShowsItsCharactersCellOfTheText) {
  ExpectEachQuadShowsItsCell("glyph_quads_row", kRowText, GlyphForm::Row);
}

TEST(GlyphQuadsRow, WireframeShowsTheEdgesOfEachCell) { ExpectWireframeShowsTheEdgesOfTheFirstCell("glyph_quads_row"); }

TEST(GlyphQuadsRow, ManyFramesLeaveNoTextureOrSectionBehind) {
  ExpectManyFramesLeaveNoTextureOrSectionBehind("glyph_quads_row");
}

TEST(GlyphQuadsRow, RunsOnWithResourcesFailing) {
  ExpectOnlyTheClearWithBuffersFailing("glyph_quads_row");
  ExpectOnlyTheSetUpQuadWithoutTextures("glyph_quads_row");
}

}  // namespace
}  // namespace tw::test
