// The text surface with the platform's GDI: preparation, what text leaves in it, measurement and
// release.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "runtime/trace.h"
#include "textsurface/textsurface.h"

namespace tw::test {

namespace {

const WCHAR* const kText = u"퇴근전 커밋!";

// Copies the pixels so that they can be compared after later drawing. At 32 bits a pixel, DIB rows
// have no padding, so width * height words cover the raster.
std::vector<DWORD> Pixels(const TextSurface& s) {
  return std::vector<DWORD>(s.bits, s.bits + static_cast<size_t>(s.width) * s.height);
}

class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The font has to be set first, because preparing the surface selects it into the DC.
    surface.font = CreateTextFont(20);
    ASSERT_NE(surface.font, nullptr);
    CreateTextSurface(&surface, 128, 128, true);
    ASSERT_NE(surface.bits, nullptr);
  }
  void TearDown() override { ReleaseTextSurface(&surface); }
  TextSurface surface;
};

TEST_F(SurfaceTest, PreparedSurfaceHoldsOnlyTheKey) {
  // The whole word is compared, so this also requires the top byte to be zero.
  for (DWORD p : Pixels(surface)) ASSERT_EQ(p, ColorKey);
}

TEST_F(SurfaceTest, TextLeavesOnlyKeyAndGreenAndRedrawingChangesNothing) {
  TextOutW(surface.dc, 2, 2, kText, static_cast<int>(wcslen(kText)));
  std::vector<DWORD> first = Pixels(surface);
  int green = 0;
  for (int j = 0; j < 128; ++j)
    for (int i = 0; i < 128; ++i) {
      DWORD p = first[static_cast<size_t>(j) * 128 + i];
      // Just two values are allowed: one blended edge pixel from an antialiased font would fail
      // here.
      ASSERT_TRUE(p == ColorKey || p == TextColor) << std::hex << p << " at " << i << "," << j;
      // Text starts at (2, 2), so the first two rows and columns must stay untouched.
      if (j < 2 || i < 2) {
        ASSERT_EQ(p, ColorKey) << i << "," << j;
      }
      green += p == TextColor;
    }
  EXPECT_GT(green, 50);  // seven glyphs of a 20-pixel font

  // With a transparent background, the same glyphs set the same pixels to the same green, so
  // drawing twice must equal drawing once.
  TextOutW(surface.dc, 2, 2, kText, static_cast<int>(wcslen(kText)));
  EXPECT_EQ(Pixels(surface), first);

  TextOutW(surface.dc, 60, 60, u"", 0);
  EXPECT_EQ(Pixels(surface), first);
}

TEST_F(SurfaceTest, TextPastTheEdgesIsClippedToTheSurface) {
  // From (100, 115) just 28 columns and 13 rows remain before the edge of the 128 x 128 surface,
  // so the string runs past both sides.
  TextOutW(surface.dc, 100, 115, kText, static_cast<int>(wcslen(kText)));
  int green = 0;
  for (DWORD p : Pixels(surface)) {
    ASSERT_TRUE(p == ColorKey || p == TextColor);
    green += p == TextColor;
  }
  EXPECT_GT(green, 0);  // the part inside is drawn
}

TEST_F(SurfaceTest, MeasureTextAddsTheExternalLeading) {
  SIZE reported = {};
  // The count 7 is the full length of kText, with its space and exclamation mark.
  ASSERT_TRUE(GetTextExtentPoint32W(surface.dc, kText, 7, &reported));
  TEXTMETRICW metrics = {};
  ASSERT_TRUE(GetTextMetricsW(surface.dc, &metrics));

  // Odd starting values show that the leading is added to a freshly measured height and not to
  // what the caller passed in.
  TextExtent extent = {999, 999};  // previous contents do not enter the result
  EXPECT_EQ(MeasureText(surface.dc, kText, 7, &extent), 0);
  EXPECT_EQ(extent.cx, reported.cx);
  EXPECT_EQ(extent.cy, reported.cy + metrics.tmExternalLeading);
  EXPECT_GT(extent.cx, 7 * 5);
  EXPECT_GE(extent.cy, 20);

  TextExtent again = {-5, -5};
  MeasureText(surface.dc, kText, 7, &again);
  EXPECT_EQ(again.cx, extent.cx);
  EXPECT_EQ(again.cy, extent.cy);
}

TEST(SurfaceLifetime, ReleaseLeavesNoGdiObjectsInEveryForm) {
  // The test compares against this starting count and not against zero, since other code may
  // already hold GDI objects.
  const int before = tw::trace::LiveGdi();
  {
    TextSurface fixed;
    fixed.font = CreateTextFont(20);
    CreateTextSurface(&fixed, 64, 64, true);
    ReleaseTextSurface(&fixed);
  }
  {
    // Here the bitmap and font are never selected into the DC, so there is nothing to select back,
    // yet both must still be deleted.
    TextSurface unprepared;  // no text texture: never prepared
    unprepared.font = CreateTextFont(20);
    CreateTextSurface(&unprepared, 64, 64, false);
    ReleaseTextSurface(&unprepared);
  }
  EXPECT_EQ(tw::trace::LiveGdi(), before);

  TextSurface recreated;
  recreated.font = CreateTextFont(20);
  CreateTextSurfaceDc(&recreated, true);
  RecreateTextSurfaceBitmap(&recreated, 30, 10);
  // Taken after the first section exists, so every later size must keep exactly this count.
  const int oneSection = tw::trace::LiveGdi();
  for (int size = 31; size < 40; ++size) {
    RecreateTextSurfaceBitmap(&recreated, size, 12);
    ASSERT_EQ(tw::trace::LiveGdi(), oneSection);  // the previous section is deleted each time
    ASSERT_EQ(recreated.width, size);
    // Reads through the new bits pointer at the new size, so a stale pointer or an unfilled
    // section would show up here.
    for (DWORD p : Pixels(recreated)) ASSERT_EQ(p, ColorKey);
  }
  TextOutW(recreated.dc, 0, 0, u"A", 1);
  bool drawn = false;
  for (DWORD p : Pixels(recreated)) drawn |= p == TextColor;
  EXPECT_TRUE(drawn);  // the prepared DC draws green text into the new section
  ReleaseTextSurface(&recreated);
  EXPECT_EQ(tw::trace::LiveGdi(), before);
}

}  // namespace

}  // namespace tw::test
