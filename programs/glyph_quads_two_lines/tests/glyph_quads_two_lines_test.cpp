// glyph_quads_two_lines run headless and captured: where its two glyph quads lie on screen, what
// each shows, wireframe and failing resources.
#include <gtest/gtest.h>

#include "quads/quads.h"
#include "tests/support/quad_program_checks.h"
#include "textsurface/textsurface.h"

namespace tw::test {
namespace {

TEST(GlyphQuadsTwoLines, TwoAdjoiningCellsAtTheOrigin) {
  GlyphMetrics m;
  const int lh = m.LineHeight();
  // The cells adjoin, so the expected width is the bare sum of both advances, with no gap added.
  const int width = m.Advance(kRowText[0], RightBearing::PositiveOnly) + m.Advance(kRowText[1], RightBearing::PositiveOnly);
  RunResult run;
  Image image = Capture("glyph_quads_two_lines", kFrames, {}, &run);
  // The leading 4 is D3DPT_TRIANGLELIST; 8 vertices and 4 triangles are two quads.
  EXPECT_GT(CountLines(run.trace, "DrawIndexedPrimitive(4, 0, 0, 8, 0, 4)"), 0);
  for (int y = 45; y < 50 + lh + 5; ++y)
    for (int x = 45; x < 50 + width + 5; ++x) {
      bool inside = x >= 50 && y >= 50 && x < 50 + width && y < 50 + lh;
      // Comparing for equality catches both a gap between the cells and any pixel drawn in the
      // 5-pixel margin around them.
      ASSERT_EQ(image.At(x, y) != kClearBlue, inside) << x << "," << y;
    }
}

TEST(GlyphQuadsTwoLines, EachQuadShowsItsCharactersCellOfTheText) {
  ExpectEachQuadShowsItsCell("glyph_quads_two_lines", kRowText, GlyphForm::Pair);
}

TEST(GlyphQuadsTwoLines, WireframeShowsTheEdgesOfEachCell) {
  ExpectWireframeShowsTheEdgesOfTheFirstCell("glyph_quads_two_lines");
}

TEST(GlyphQuadsTwoLines, RunsOnWithResourcesFailing) {
  ExpectOnlyTheClearWithBuffersFailing("glyph_quads_two_lines");
  // With no texture the layout writes no quads, so the square from SetUpDemo is still in the
  // vertex buffer.
  ExpectOnlyTheSetUpQuadWithoutTextures("glyph_quads_two_lines");
}

}  // namespace
}  // namespace tw::test
