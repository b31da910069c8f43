// The shaped reference against what shaping must do: Arabic laid right to left and joined, a kerned
// pair closer than its glyphs' advances put it, a combining mark in its base's cluster, and a
// character the face lacks drawn from a fallback face.
#include <gtest/gtest.h>

#include "text/font_source.h"
#include "tools/gallery/shaped_reference.h"

namespace gallery {
namespace {

ReferenceText Listed(const std::string& line, const char16_t* face = u"DejaVu Sans") {
  ReferenceText listed;
  listed.lines = {line};
  listed.face = face;
  listed.height = -32;
  return listed;
}

const ShapedCluster* Find(const std::vector<ShapedCluster>& clusters, const std::string& text) {
  for (const ShapedCluster& c : clusters)
    if (c.text == text) return &c;
  return nullptr;
}

long Ink(const std::vector<float>& coverage) {
  long n = 0;
  for (float c : coverage) n += c >= 0.5f;
  return n;
}

TEST(ShapedReference, ArabicRunsRightToLeftInJoinedForms) {
  std::vector<ShapedCluster> clusters;
  // meem, reh: the first letter read lies right of the second.
  ShapedCoverage(Listed("\xD9\x85\xD8\xB1"), 400, 80, 10, 10, &clusters);
  const ShapedCluster* meem = Find(clusters, "\xD9\x85");
  const ShapedCluster* reh = Find(clusters, "\xD8\xB1");
  ASSERT_TRUE(meem && reh);
  EXPECT_GT(meem->x0, reh->x0);
  // A joined beh between two others is not the beh that stands alone: its ink differs.
  const std::vector<float> joined = ShapedCoverage(Listed("\xD8\xA8\xD8\xA8\xD8\xA8"), 400, 80, 10, 10);
  const std::vector<float> alone = ShapedCoverage(Listed("\xD8\xA8 \xD8\xA8 \xD8\xA8"), 400, 80, 10, 10);
  EXPECT_LT(Ink(joined), Ink(alone));
}

TEST(ShapedReference, KerningAndMarksKeepTheirPlace) {
  std::vector<ShapedCluster> kerned, apart;
  ShapedCoverage(Listed("AV"), 400, 80, 10, 10, &kerned);
  ShapedCoverage(Listed("AX"), 400, 80, 10, 10, &apart);
  const ShapedCluster *v = Find(kerned, "V"), *x = Find(apart, "X"), *a = Find(kerned, "A");
  ASSERT_TRUE(v && x && a);
  // V and X start at about the same pen position unkerned; the pair A-V is pulled together.
  EXPECT_LT(v->x0 - a->x1, x->x0 - Find(apart, "A")->x1 - 1);
  // e and a combining acute are one cluster, the acute above the e.
  std::vector<ShapedCluster> marked;
  ShapedCoverage(Listed("e\xCC\x81"), 400, 80, 10, 10, &marked);
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].text, "e\xCC\x81");
  std::vector<ShapedCluster> bare;
  ShapedCoverage(Listed("e"), 400, 80, 10, 10, &bare);
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_LT(marked[0].y0, bare[0].y0 - 3);
  EXPECT_LE(marked[0].x1 - marked[0].x0, bare[0].x1 - bare[0].x0 + 4);
}

TEST(ShapedReference, ACharacterTheFaceLacksComesFromAFallbackFace) {
  // DejaVu Sans has no Hangul: the platform's fallback face draws it, shaped in its own run.
  std::vector<ShapedCluster> clusters;
  const std::vector<float> coverage = ShapedCoverage(Listed("A\xED\x95\x9C"), 400, 80, 10, 10, &clusters);
  const ShapedCluster* han = Find(clusters, "\xED\x95\x9C");
  ASSERT_TRUE(han);
  EXPECT_GT(han->x1 - han->x0, 16);
  EXPECT_GT(han->x0, Find(clusters, "A")->x1);
  EXPECT_GT(Ink(coverage), 200);
}

}  // namespace
}  // namespace gallery
