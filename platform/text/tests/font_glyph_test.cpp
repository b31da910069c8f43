// Rendered glyphs: ABC widths, placement against the baseline, 1-bit and 8-bit coverage, italic
// bearings, extents and the per-font glyph cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "text/tests/font_test_support.h"

namespace tw::test {
namespace {

constexpr int kMono = FontRequest::kNonAntialiasedQuality;

struct StyleCase {
  const char16_t* face;
  int weight;
  bool italic;
  int quality;
};

class GlyphStyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(GlyphStyleTest, AbcWidthsSumToTheAdvanceAndBoundTheInk) {
  const StyleCase& c = GetParam();
  auto font = Realize(c.face, -22, c.weight, c.italic, c.quality);
  for (char32_t ch : std::u32string(U"AVWfjgy.,!| 0퇴근커밋あ")) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << unsigned(ch));
    const Glyph& g = font->GlyphFor(ch);
    EXPECT_TRUE(g.found);
    EXPECT_EQ(g.abcA + static_cast<int>(g.abcB) + g.abcC, g.advance);
    EXPECT_GT(g.advance, 0);
    ASSERT_EQ(g.coverage.size(), static_cast<size_t>(g.width) * g.height);
    if (ch == U' ') {
      EXPECT_EQ(g.width, 0);
      EXPECT_EQ(g.abcB, 1u);
      continue;
    }
    ASSERT_GT(g.width, 0);
    EXPECT_EQ(g.abcA, g.left);
    EXPECT_EQ(g.abcB, static_cast<unsigned>(g.width));
    // The bitmap is the black box: ink in its first and last row and column.
    auto at = [&](int x, int y) { return g.coverage[static_cast<size_t>(y) * g.width + x]; };
    bool top = false, bottom = false, left = false, right = false;
    for (int x = 0; x < g.width; ++x) top |= at(x, 0) != 0, bottom |= at(x, g.height - 1) != 0;
    for (int y = 0; y < g.height; ++y) left |= at(0, y) != 0, right |= at(g.width - 1, y) != 0;
    EXPECT_TRUE(top && bottom && left && right);
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, GlyphStyleTest,
                         ::testing::Values(StyleCase{u"Arial", 400, false, 0}, StyleCase{u"Arial", 700, true, 0},
                                           StyleCase{u"궁서", 400, false, kMono}, StyleCase{u"궁서", 700, false, 0},
                                           StyleCase{u"궁서", 400, true, kMono}));

TEST(GlyphTest, ItalicFacesHaveANegativeLeftBearing) {
  for (const char16_t* face : {u"Arial", u"궁서"}) {  // a real italic face, a synthesised one
    auto upright = Realize(face, -24), italic = Realize(face, -24, 400, true);
    int minUpright = 0, minItalic = 0;
    for (char32_t ch : std::u32string(U"fjgpyJ")) {
      minUpright = std::min(minUpright, upright->GlyphFor(ch).abcA);
      minItalic = std::min(minItalic, italic->GlyphFor(ch).abcA);
    }
    EXPECT_LT(minItalic, 0);
    EXPECT_LT(minItalic, minUpright);
  }
}

TEST(GlyphTest, SynthesisedItalicSlantsWithoutChangingTheAdvance) {
  auto upright = Realize(u"궁서", -30), italic = Realize(u"궁서", -30, 400, true);
  const Glyph& l = upright->GlyphFor(U'l');
  const Glyph& slanted = italic->GlyphFor(U'l');
  EXPECT_EQ(slanted.advance, l.advance);
  EXPECT_EQ(slanted.height, l.height);
  // A vertical stem leans right by about a fifth of its height.
  EXPECT_NEAR(static_cast<int>(slanted.abcB) - static_cast<int>(l.abcB), l.height / 5, 2);
}

// UnGungseo has one weight, so every heavier request is synthesised: the ink and the width grow
// with the weight asked for (bold and heavy differ), in 8-bit and in 1-bit coverage.
TEST(GlyphTest, SynthesisedBoldFollowsTheWeight) {
  const std::u32string text = U"Hil 궁서체 퇴근";
  for (int quality : {0, kMono}) {
    for (int height : {-20, -40}) {
      long previousInk = -1;
      int previousWidth = 0;
      for (int weight : {400, 600, 700, 900, 1000}) {
        auto font = Realize(u"UnGungseo", height, weight, false, quality);
        ASSERT_EQ(font->FaceName(), u"UnGungseo");
        long ink = 0;
        int width = 0;
        for (char32_t ch : text) {
          const Glyph& g = font->GlyphFor(ch);
          for (uint8_t v : g.coverage) ink += v;
          width += g.advance;
        }
        SCOPED_TRACE(testing::Message() << "weight " << weight << ", height " << height << ", quality " << quality);
        EXPECT_GT(ink, previousInk);
        if (weight == 900) {
          EXPECT_GT(width, previousWidth);
        } else {
          EXPECT_GE(width, previousWidth);
        }
        previousInk = ink;
        previousWidth = width;
      }
    }
  }
}

TEST(GlyphTest, MonoCoverageIsZeroOr255AndAntialiasedHasIntermediates) {
  auto mono = Realize(u"Arial", -18, 400, false, kMono);
  auto smooth = Realize(u"Arial", -18, 400, false, 0);
  bool intermediate = false;
  for (char32_t ch : std::u32string(U"aeoswQ@")) {
    for (uint8_t v : mono->GlyphFor(ch).coverage) ASSERT_TRUE(v == 0 || v == 255);
    for (uint8_t v : smooth->GlyphFor(ch).coverage) intermediate |= v > 0 && v < 255;
  }
  EXPECT_TRUE(intermediate);
}

TEST(GlyphTest, FlatBottomedGlyphsSitOnTheBaseline) {
  FileMetrics file = ReadFileMetrics(kLiberationSans);
  ASSERT_GT(file.capHeight, 0);
  const double capHeight = file.capHeight / file.unitsPerEm;
  for (int quality : {0, kMono}) {
    auto font = Realize(u"Arial", -40, 400, false, quality);
    for (char32_t ch : std::u32string(U"HxLz")) {
      const Glyph& g = font->GlyphFor(ch);
      EXPECT_EQ(g.top + g.height, font->Metrics().ascent) << char(ch);
    }
    // A descender goes below it; a capital rises the face's cap height above it.
    EXPECT_GT(font->GlyphFor(U'p').top + font->GlyphFor(U'p').height, font->Metrics().ascent);
    EXPECT_NEAR(font->GlyphFor(U'H').height, capHeight * 40, 1);
  }
}

TEST(GlyphTest, ExtentIsTheSumOfAdvances) {
  auto font = Realize(u"궁서", -16);
  int sum = 0;
  for (char32_t ch : std::u32string(U"AV 퇴근전 커밋!")) sum += font->GlyphFor(ch).advance;
  EXPECT_EQ(font->Extent(u"AV 퇴근전 커밋!"), sum);  // no kerning of "AV"
  EXPECT_EQ(font->Extent(u""), 0);
  // A surrogate pair is one character.
  EXPECT_EQ(font->Extent(u"\U00020000"), font->GlyphFor(U'\U00020000').advance);
}

TEST(GlyphTest, GlyphsAreCachedPerFont) {
  auto font = Realize(u"Arial", -15);
  const Glyph& first = font->GlyphFor(U'k');
  EXPECT_EQ(&font->GlyphFor(U'k'), &first);
  for (char32_t ch = U'A'; ch < U'z'; ++ch) font->GlyphFor(ch);  // the cache grows
  EXPECT_EQ(&font->GlyphFor(U'k'), &first);
  // Characters 64 code points apart, and Hangul far from them, looked up in alternation and then in
  // the other order: each is its own glyph every time.
  const std::u32string chars = U"!a\"b#c.n퇴근전커밋";
  std::map<char32_t, const Glyph*> seen;
  for (char32_t ch : chars) seen[ch] = &font->GlyphFor(ch);
  std::set<const Glyph*> distinct;
  for (const auto& [ch, glyph] : seen) distinct.insert(glyph);
  EXPECT_EQ(distinct.size(), seen.size());
  for (int round = 0; round < 3; ++round)
    for (auto it = chars.rbegin(); it != chars.rend(); ++it)
      ASSERT_EQ(&font->GlyphFor(*it), seen[*it]) << static_cast<uint32_t>(*it) << " round " << round;
  EXPECT_NE(font->GlyphFor(U'!').advance, font->GlyphFor(U'a').advance);
}

}  // namespace
}  // namespace tw::test
