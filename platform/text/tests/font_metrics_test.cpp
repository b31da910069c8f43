// Text metrics by the TrueType rules: cell and em heights, win ascent and descent, leadings,
// average width, weight and italic.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "text/tests/font_test_support.h"

namespace tw::test {
namespace {

// A request and the font file expected to serve it. The file's own tables give the expected
// values; a positive height is a cell, a negative one an em.
struct SizeCase {
  const char16_t* face;
  const char* file;
  int height;
};

class FontHeightTest : public ::testing::TestWithParam<SizeCase> {};

// A cell height is shared out between ascent and descent in proportion to the win values, and the
// em follows from it. With 1000 units per em and a win cell of 1200, a height of 24 gives an em of
// 20.
TEST_P(FontHeightTest, CellOrEmHeightWithWinAscentAndDescent) {
  const SizeCase& c = GetParam();
  FileMetrics file = ReadFileMetrics(c.file);
  ASSERT_GT(file.unitsPerEm, 0);
  const FontMetrics& m = Realize(c.face, c.height)->Metrics();
  const double winCell = file.winAscent + file.winDescent;

  if (c.height > 0) {
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.emHeight, std::lround(c.height * file.unitsPerEm / winCell));
    // Descent has no rounding check in this branch: the sum below makes it whatever the ascent
    // leaves of the height.
    EXPECT_EQ(m.ascent, std::lround(file.winAscent * c.height / winCell));
  } else {
    const double scale = -c.height / file.unitsPerEm;
    EXPECT_EQ(m.emHeight, -c.height);
    // For an em height, ascent and descent are rounded separately, and the cell is their sum.
    EXPECT_EQ(m.ascent, std::lround(file.winAscent * scale));
    EXPECT_EQ(m.descent, std::lround(file.winDescent * scale));
  }
  EXPECT_EQ(m.height, m.ascent + m.descent);
  EXPECT_EQ(m.internalLeading, m.height - m.emHeight);
  EXPECT_GT(m.internalLeading, 0);  // both faces' win cells are taller than their em
}

// Each face is run with both signs, so both branches of the test are used.
INSTANTIATE_TEST_SUITE_P(Faces, FontHeightTest,
                         ::testing::Values(SizeCase{u"Arial", kLiberationSans, 16},
                                           SizeCase{u"Arial", kLiberationSans, -16},
                                           SizeCase{u"Arial", kLiberationSans, 37},
                                           SizeCase{u"Arial", kLiberationSans, -37},
                                           SizeCase{u"궁서", kUnGungseo, 20},
                                           SizeCase{u"궁서", kUnGungseo, -20},
                                           SizeCase{u"궁서", kUnGungseo, -9}));

TEST(FontMetricsTest, PositiveHeightIsCellNegativeIsEm) {
  const FontMetrics& cell = Realize(u"Arial", 24)->Metrics();
  const FontMetrics& em = Realize(u"Arial", -24)->Metrics();
  EXPECT_EQ(cell.height, 24);
  EXPECT_EQ(em.emHeight, 24);
  // The same number read two ways: an em of 24 needs a taller cell, and a cell of 24 holds a
  // smaller em.
  EXPECT_GT(em.height, cell.height);
  EXPECT_LT(cell.emHeight, em.emHeight);
}

// Zero must give the same result as asking for the default cell height outright.
TEST(FontMetricsTest, ZeroHeightIsTheDefaultCell) {
  const FontMetrics& zero = Realize(u"Arial", 0)->Metrics();
  const FontMetrics& standard = Realize(u"Arial", FontRequest::kDefaultCellHeight)->Metrics();
  EXPECT_EQ(zero.height, FontRequest::kDefaultCellHeight);
  EXPECT_EQ(zero.ascent, standard.ascent);
  EXPECT_EQ(zero.emHeight, standard.emHeight);
}

TEST(FontMetricsTest, ExternalLeadingFromTheHheaLineGap) {
  // At an em of unitsPerEm pixels one font unit is one pixel.
  FileMetrics sans = ReadFileMetrics(kLiberationSans);
  // The line gap counts only for what the win cell has not already used up beyond the hhea height.
  // The hhea descender is negative, so subtracting it adds. A gap of 60, a win cell of 1200 and
  // hhea values of 900 and -250 leave 60 - (1200 - 1150) = 10.
  const double gap = sans.lineGap - ((sans.winAscent + sans.winDescent) - (sans.hheaAscender - sans.hheaDescender));
  ASSERT_GT(gap, 0);
  EXPECT_EQ(Realize(u"Arial", -static_cast<int>(sans.unitsPerEm))->Metrics().externalLeading, std::lround(gap));
  // Half the gap, because 1024 pixels is half of a 2048-unit em.
  EXPECT_EQ(Realize(u"Arial", -1024)->Metrics().externalLeading, std::lround(gap / 2));

  FileMetrics gungseo = ReadFileMetrics(kUnGungseo);
  ASSERT_EQ(gungseo.lineGap, 0);
  EXPECT_EQ(Realize(u"궁서", -static_cast<int>(gungseo.unitsPerEm))->Metrics().externalLeading, 0);
}

TEST(FontMetricsTest, WidthScalesTheAverageCharacterWidth) {
  FontRequest narrow = Request(u"Arial", -20), wide = Request(u"Arial", -20);
  narrow.width = 6;
  wide.width = 18;
  auto narrowFont = FontSource::Instance().Realize(narrow);
  auto wideFont = FontSource::Instance().Realize(wide);
  // The em is a whole number of pixels, so the average width can miss the request by up to one.
  EXPECT_NEAR(narrowFont->Metrics().aveCharWidth, 6, 1);
  EXPECT_NEAR(wideFont->Metrics().aveCharWidth, 18, 1);
  EXPECT_EQ(narrowFont->Metrics().height, wideFont->Metrics().height);
  // The widths asked for differ threefold, so twice leaves room for rounding.
  EXPECT_GT(wideFont->GlyphFor(U'W').advance, 2 * narrowFont->GlyphFor(U'W').advance);
  EXPECT_GE(narrowFont->Metrics().maxCharWidth, narrowFont->Metrics().aveCharWidth);
}

TEST(FontMetricsTest, WeightAndItalicOfRealAndSynthesisedStyles) {
  struct Case {
    const char16_t* face;
    int weight;
    bool italic;
  };
  for (Case c : {Case{u"Arial", 700, false}, Case{u"Arial", 400, true}, Case{u"궁서", 700, false},
                 Case{u"궁서", 400, true}, Case{u"궁서", 0, false}}) {
    SCOPED_TRACE(testing::Message() << "weight " << c.weight << " italic " << c.italic);
    const FontMetrics& m = Realize(c.face, -20, c.weight, c.italic)->Metrics();
    // Weight 0 means no preference and is reported as 400. Real and synthesised styles must report
    // alike.
    EXPECT_EQ(m.weight, c.weight == 0 ? 400 : c.weight);
    EXPECT_EQ(m.italic, c.italic);
  }
}

TEST(FontMetricsTest, SynthesisedBoldWidensEveryAdvance) {
  // UnGungseo has no bold face: bold is the regular outline widened.
  auto regular = Realize(u"궁서", -20), bold = Realize(u"궁서", -20, 700);
  EXPECT_EQ(bold->FaceName(), regular->FaceName());
  EXPECT_EQ(bold->Metrics().height, regular->Metrics().height);
  for (char32_t c : std::u32string(U"il W궁")) {
    // At this size the synthesised bold adds exactly one pixel, to the space as well as to inked
    // characters.
    EXPECT_EQ(bold->GlyphFor(c).advance, regular->GlyphFor(c).advance + 1) << "U+" << std::hex << unsigned(c);
  }
  // The average width must grow by the same pixel, or layouts based on it would drift from the
  // drawn text.
  EXPECT_EQ(bold->Metrics().aveCharWidth, regular->Metrics().aveCharWidth + 1);
}

TEST(FontMetricsTest, RealBoldFaceWhereTheFamilyHasOne) {
  // A real bold face reports its own weight class; a synthesised one the weight asked for.
  auto arial = Realize(u"Arial", -20, 600), gungseo = Realize(u"궁서", -20, 600);
  EXPECT_EQ(arial->FaceName(), u"Liberation Sans");
  EXPECT_EQ(arial->Metrics().weight, 700);
  EXPECT_EQ(gungseo->Metrics().weight, 600);
  // Different coverage shows that the bold outline was really used, not just its weight reported.
  EXPECT_NE(arial->GlyphFor(U'a').coverage, Realize(u"Arial", -20)->GlyphFor(U'a').coverage);
}

TEST(FontMetricsTest, AbsurdSizesAreLimited) {
  // INT_MIN has no positive counterpart in an int, so the limit has to hold without simply
  // negating the height.
  for (int height : {INT_MIN, INT_MAX, -1000000}) {
    auto font = Realize(u"Arial", height);
    EXPECT_LE(font->Metrics().emHeight, 4096);
    EXPECT_GT(font->Metrics().emHeight, 1000);
  }
  // The smallest request still gets an em of at least one pixel.
  EXPECT_GE(Realize(u"Arial", -1)->Metrics().emHeight, 1);
}

}  // namespace
}  // namespace tw::test
