// The mapper: substitutions, unknown names, per-character fallback, caching and private fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "text/font_matcher.h"
#include "text/tests/font_test_support.h"

namespace tw::test {
using text::FontMatcher;
namespace {

// One requested name and the families that may answer it. Cases that leave out pitchAndFamily give
// no hint about the kind of face.
struct MappingCase {
  const char16_t* asked;
  std::vector<std::u16string> expected;  // any of these
  int pitchAndFamily = 0;
};

// Known names go through the substitutions whatever their ASCII case. Unknown and empty names get
// a default chosen by the pitch and family bits: a serif for 0x10, a fixed-pitch face for 0x01, a
// sans otherwise.
TEST(FontMappingTest, FacesMapThroughTheSubstitutionFile) {
  const MappingCase cases[] = {
      {u"궁서", {u"UnGungseo"}},
      {u"Arial", {u"Liberation Sans"}},
      {u"arial", {u"Liberation Sans"}},
      {u"Times New Roman", {u"Liberation Serif"}},
      {u"System", {u"NanumGothic", u"UnDotum"}},
      {u"Liberation Mono", {u"Liberation Mono"}},
      {u"No Such Face 42", {u"NanumGothic", u"UnDotum"}},
      {u"", {u"NanumGothic", u"UnDotum"}},
      {u"No Such Serif", {u"UnBatang", u"NanumMyeongjo"}, 0x10 /* FF_ROMAN */},
      {u"No Such Mono", {u"NanumGothicCoding", u"Liberation Mono"}, 0x01 /* FIXED_PITCH */},
  };
  for (const MappingCase& c : cases) {
    FontRequest request = Request(c.asked, -16);
    request.pitchAndFamily = c.pitchAndFamily;
    auto font = FontSource::Instance().Realize(request);
    ASSERT_NE(font, nullptr);
    EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), font->FaceName()), c.expected.end())
        << "asked for " << testing::PrintToString(std::u16string(c.asked));
    // Whichever face answers must be able to draw a plain letter, not just report a name.
    EXPECT_TRUE(font->GlyphFor(U'A').found);
  }
}

// "궁서" by size and quality: UnGungseo where it renders well, Nanum Myeongjo for 1-bit glyphs
// below a 28-pixel em (the cells of 20 and 30 pixels the programs ask for are ems of 16 and 25);
// the other names of that face map the same way.
// A configuration that does not load whole is not used (fontconfig crashes matching against part of
// one): the matcher has no faces and names the file; one that loads gives faces.
TEST(FontMatcherTest, AConfigurationThatDoesNotLoadIsNotUsed) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  // The process id keeps test runs that share the temporary directory off each other's files.
  const std::string broken = dir + "/textways-broken-" + std::to_string(getpid()) + ".conf";
  const std::string minimal = dir + "/textways-minimal-" + std::to_string(getpid()) + ".conf";
  // The text stops inside a closing tag, so the XML cannot parse. The temporary stream closes at
  // the end of the statement, so the file is complete before a matcher reads it.
  std::ofstream(broken) << "<?xml version=\"1.0\"?>\n<fontconfig><alias><family>Arial</fam";
  std::ofstream(minimal) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  const struct {
    const char* what;
    std::string file;
    bool loads;
  } cases[] = {
      {"a missing file", dir + "/textways-no-such-file.conf", false},
      {"a file that does not parse", broken, false},
      {"a file that loads", minimal, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FontMatcher matcher(c.file);
    // Problem is empty exactly when the configuration loaded.
    EXPECT_EQ(matcher.Problem().empty(), c.loads) << matcher.Problem();
    if (!c.loads) {
      EXPECT_NE(matcher.Problem().find(c.file), std::string::npos) << matcher.Problem();
    }
    // The matcher is queried even after a failed load: it must answer with no match and an empty
    // fallback list.
    EXPECT_EQ(matcher.Match("Arial", 400, false, 0).has_value(), c.loads);
    EXPECT_EQ(matcher.Fallbacks(false, false).empty(), !c.loads);
  }
  std::filesystem::remove(broken);
  std::filesystem::remove(minimal);
}

// Positive heights are cells and negative ones ems, so -27 and -28 sit on either side of the
// limit, while a cell of 40 is an em of about 33 and stays with UnGungseo. Only 1-bit quality
// switches faces, and only for the substituted names: asking for UnGungseo itself at 20 keeps it.
TEST(FontMappingTest, GungseoFollowsTheSizeAndQuality) {
  constexpr int kMono = FontRequest::kNonAntialiasedQuality, kAntialiased = 4, kDefault = 0;
  struct Case {
    const char16_t* asked;
    int height, quality;
    const char16_t* expected;
  } cases[] = {
      {u"궁서", 20, kMono, u"NanumMyeongjo"},     {u"궁서", 30, kMono, u"NanumMyeongjo"},
      {u"궁서", -16, kMono, u"NanumMyeongjo"},    {u"궁서", -27, kMono, u"NanumMyeongjo"},
      {u"궁서", -28, kMono, u"UnGungseo"},        {u"궁서", -40, kMono, u"UnGungseo"},
      {u"궁서", 40, kMono, u"UnGungseo"},         {u"궁서", 20, kDefault, u"UnGungseo"},
      {u"궁서", -16, kAntialiased, u"UnGungseo"}, {u"궁서", 30, kAntialiased, u"UnGungseo"},
      {u"궁서체", 20, kMono, u"NanumMyeongjo"},   {u"Gungsuh", -16, kMono, u"NanumMyeongjo"},
      {u"Arial", 20, kMono, u"Liberation Sans"},  {u"바탕", 20, kMono, u"UnBatang"},
      {u"UnGungseo", 20, kMono, u"UnGungseo"},  // asked for by its own name
  };
  for (const Case& c : cases) {
    auto font = Realize(c.asked, c.height, 400, false, c.quality);
    EXPECT_EQ(font->FaceName(), c.expected) << testing::PrintToString(std::u16string(c.asked)) << " at " << c.height
                                            << ", quality " << c.quality;
    EXPECT_TRUE(font->GlyphFor(U'궁').found);
  }
}

// Compares shape and advance but not `top`, which depends on the ascent of the font that drew the
// glyph. Callers that care about vertical placement compare it relative to the baseline.
void ExpectSameGlyph(const Glyph& a, const Glyph& b) {
  EXPECT_EQ(a.advance, b.advance);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.coverage, b.coverage);
}

TEST(FontMappingTest, MissingCharactersComeFromTheCjkFallback) {
  // 込 is a Japanese-only ideograph: neither UnGungseo nor Liberation Sans has it.
  auto noto = Realize(u"Noto Sans CJK JP", -24);
  // Without this face the request would fall to some other one, and the comparisons below would
  // prove nothing.
  ASSERT_EQ(noto->FaceName(), u"Noto Sans CJK JP");
  for (const char16_t* face : {u"궁서", u"Arial"}) {
    auto font = Realize(face, -24);
    const Glyph& glyph = font->GlyphFor(U'込');
    EXPECT_TRUE(glyph.found);
    ExpectSameGlyph(glyph, noto->GlyphFor(U'込'));
    // Placed on the font's own baseline.
    const int bottomBelowBaseline = glyph.top + glyph.height - font->Metrics().ascent;
    // `top` counts down from the top of the cell, so each font's own ascent is subtracted before
    // comparing. With an ascent of 20, a glyph with top 2 and height 20 ends 2 pixels below the
    // baseline.
    const Glyph& reference = noto->GlyphFor(U'込');
    EXPECT_EQ(bottomBelowBaseline, reference.top + reference.height - noto->Metrics().ascent);
  }
}

// Two private-use code points from different planes must give the same picture, since both are
// drawn as glyph 0 of the primary face.
TEST(FontMappingTest, ACharacterNoFaceHasIsThePrimaryFacesNotdef) {
  auto font = Realize(u"궁서", -24);
  const Glyph& a = font->GlyphFor(U'\U0010FFFD');
  const Glyph& b = font->GlyphFor(U'\U000FFFFD');
  EXPECT_FALSE(a.found);
  EXPECT_FALSE(b.found);
  ExpectSameGlyph(a, b);
  // A missing character still takes up room in the line.
  EXPECT_GT(a.advance, 0);
  EXPECT_TRUE(font->GlyphFor(U'궁').found);
}

// The counters belong to the shared source and include earlier tests' work, so only differences
// between snapshots are checked.
TEST(FontMappingTest, TheSameTextTwiceOpensAndRendersNothingNew) {
  auto& source = FontSource::Instance();
  const std::u32string text = U"퇴근전 커밋! 込み";
  const std::set<char32_t> distinct(text.begin(), text.end());
  auto draw = [&] {
    auto font = source.Realize(Request(u"궁서", -19));
    for (char32_t ch : text) font->GlyphFor(ch);
    return font;
  };
  auto font = draw();
  const FontSource::Stats first = source.GetStats();
  // `font` is still held, and the same request must return that very object rather than an equal
  // one.
  EXPECT_EQ(draw(), font);
  const FontSource::Stats second = source.GetStats();
  EXPECT_EQ(second.facesOpened, first.facesOpened);
  EXPECT_EQ(second.glyphsRendered, first.glyphsRendered);
  EXPECT_EQ(second.fontsRealized, first.fontsRealized);

  // Another size of the same faces: a new font and new glyphs, but no face opened again.
  auto other = source.Realize(Request(u"궁서", -23));
  for (char32_t ch : text) other->GlyphFor(ch);
  const FontSource::Stats third = source.GetStats();
  EXPECT_EQ(third.facesOpened, second.facesOpened);
  EXPECT_EQ(third.fontsRealized, second.fontsRealized + 1);
  // The text has ten characters, but the space occurs twice, so nine glyphs are rendered. The
  // fallback faces count as already opened too. Size -23 must not have been realized earlier in
  // the process, or fontsRealized would not rise by one.
  EXPECT_EQ(third.glyphsRendered, second.glyphsRendered + distinct.size());
}

// The tests share one FontSource, so each must undo its additions; a file left behind would make
// 2002L match in the next test.
class PrivateFontTest : public ::testing::Test {
 protected:
  const std::string font2002 = std::string(TW_BIN_DIR) + "/2002.ttf";
  // Only builds a path: the test that writes the file also removes it.
  std::string Scratch(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + name)).string();
  }
};

TEST_F(PrivateFontTest, AddedFamilyIsMatchableUntilRemoved) {
  auto& source = FontSource::Instance();
  ASSERT_TRUE(std::filesystem::exists(font2002));
  // Shows that the family is unknown beforehand, so the later match can only come from the added
  // file.
  EXPECT_NE(Realize(u"2002L", -16)->FaceName(), u"2002L");

  // Relative to the working directory, as AddFontResource takes it.
  std::string relative = std::filesystem::relative(font2002).string();
  ASSERT_EQ(source.AddPrivateFont(relative), 1);
  auto font = Realize(u"2002L", -16);
  EXPECT_EQ(font->FaceName(), u"2002L");
  EXPECT_TRUE(font->GlyphFor(U'돋').found);
  // Private families match with ASCII case ignored.
  EXPECT_EQ(Realize(u"2002l", -16)->FaceName(), u"2002L");

  // Added by a relative path and removed by the full one: both must resolve to the same key.
  EXPECT_TRUE(source.RemovePrivateFont(font2002));
  // The font from the same request is still held here, yet it must not be handed out again once
  // its family is gone.
  EXPECT_NE(Realize(u"2002L", -16)->FaceName(), u"2002L");
  EXPECT_FALSE(source.RemovePrivateFont(font2002));
  // A font realized while the file was added stays usable.
  EXPECT_TRUE(font->GlyphFor(U'움').found);
}

// Two additions make two references: the first removal leaves one and the family still matches,
// the second drops it.
TEST_F(PrivateFontTest, AddedTwiceNeedsTwoRemovals) {
  auto& source = FontSource::Instance();
  ASSERT_EQ(source.AddPrivateFont(font2002), 1);
  ASSERT_EQ(source.AddPrivateFont(font2002), 1);
  EXPECT_TRUE(source.RemovePrivateFont(font2002));
  EXPECT_EQ(Realize(u"2002L", -12)->FaceName(), u"2002L");
  EXPECT_TRUE(source.RemovePrivateFont(font2002));
  EXPECT_NE(Realize(u"2002L", -12)->FaceName(), u"2002L");
}

TEST_F(PrivateFontTest, MissingOrBrokenFilesAddNothing) {
  auto& source = FontSource::Instance();
  EXPECT_EQ(source.AddPrivateFont("no-such-dir/no-such-font.ttf"), 0);
  // A directory exists but is no font, so it is refused like a missing file.
  EXPECT_EQ(source.AddPrivateFont(std::filesystem::temp_directory_path().string()), 0);

  const std::string garbage = Scratch("-garbage.ttf");
  {
    std::ofstream out(garbage, std::ios::binary);
    // A fixed formula gives the same bytes on each run. The enclosing block closes the stream so
    // that they are on disk before the file is added.
    for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919) >> 3));
  }
  EXPECT_EQ(source.AddPrivateFont(garbage), 0);
  // A refused file leaves no entry behind, so there is nothing to remove.
  EXPECT_FALSE(source.RemovePrivateFont(garbage));

  // A real font's first kilobyte: the tables point past the end of the file.
  const std::string truncated = Scratch("-truncated.ttf");
  {
    std::ifstream in(font2002, std::ios::binary);
    std::vector<char> head(1024);
    in.read(head.data(), head.size());
    // gcount is the number of bytes really read, so a short read would not pad the file with
    // zeros.
    std::ofstream(truncated, std::ios::binary).write(head.data(), in.gcount());
  }
  EXPECT_EQ(source.AddPrivateFont(truncated), 0);
  // The refused file must not have registered its family name either.
  EXPECT_NE(Realize(u"2002L", -14)->FaceName(), u"2002L");
  std::filesystem::remove(garbage);
  std::filesystem::remove(truncated);
}

}  // namespace
}  // namespace tw::test
