// glyph_quads_grid run headless and captured: where its rows of glyph quads lie on screen, how
// many it draws, what each shows, wireframe, many frames and failing resources.
#include <gtest/gtest.h>

#include "quads/quads.h"
#include "tests/support/quad_program_checks.h"
#include "textsurface/textsurface.h"

namespace tw::test {
namespace {

TEST(GlyphQuadsGrid, ThreeRowsOfSevenFiveAndFourQuads) {
  GlyphMetrics m;
  const int lh = m.LineHeight();
  RunResult run;
  Image image = Capture("glyph_quads_grid", kFrames, {}, &run);
  EXPECT_GT(CountLines(run.trace, "DrawIndexedPrimitive(4, 0, 0, 64, 0, 32)"), 0);
  EXPECT_GT(CountLines(run.trace, "SetSamplerState(0, 1, 3)"), 0);
  const WCHAR* rows[] = {u"퇴근 커밋!..", u"asFF.", u"고고씽."};
  for (int r = 0; r < 3; ++r) {
    const int top = 50 + r * (lh + 4);
    EXPECT_NE(image.At(50, top), kClearBlue) << r;  // every row starts again at x = 50
    EXPECT_EQ(image.At(49, top), kClearBlue) << r;
    EXPECT_FALSE(ColumnDrawn(image, 50, top - 4, top)) << r;  // 4 pixels between rows
    int x = 50;
    for (const WCHAR* p = rows[r]; *p; ++p) x += m.Advance(*p) + 2;
    EXPECT_NE(image.At(x - 3, top), kClearBlue) << r;  // the row's last cell
    EXPECT_FALSE(ColumnDrawn(image, x - 2, top, top + lh)) << r;
    EXPECT_FALSE(ColumnDrawn(image, x + 5, top, top + lh)) << r;
  }
  EXPECT_FALSE(ColumnDrawn(image, 50, 50 + 3 * (lh + 4) - 4, 50 + 3 * (lh + 4) + lh));  // no fourth row
}

TEST(GlyphQuadsGrid, EachQuadShowsItsCharactersCellOfTheText) {
  ExpectEachQuadShowsItsCell("glyph_quads_grid", u"퇴근 커밋!..\nasFF.\n고고씽.", GlyphForm::Grid);
}

TEST(GlyphQuadsGrid, WireframeShowsTheEdgesOfEachCell) { ExpectWireframeShowsTheEdgesOfTheFirstCell("glyph_quads_grid"); }

TEST(GlyphQuadsGrid, ManyFramesLeaveNoTextureOrSectionBehind) {
  ExpectManyFramesLeaveNoTextureOrSectionBehind("glyph_quads_grid");
}

TEST(GlyphQuadsGrid, RunsOnWithResourcesFailing) {
  ExpectOnlyTheClearWithBuffersFailing("glyph_quads_grid");
  ExpectOnlyTheSetUpQuadWithoutTextures("glyph_quads_grid");
}

}  // namespace
}  // namespace tw::test
