// The quad records, the corner order and index pattern, the quad buffers, and the glyph
// measurement and layouts on the platform's GDI and software device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "quads/quads.h"
#include "quads/tests/test_device.h"
#include "runtime/faults.h"
#include "runtime/settings.h"
#include "textsurface/textsurface.h"

namespace tw::test {

namespace {

using tw::test::TestDevice;

TEST(QuadRecords, CornerOrderIsTopLeftBottomRightBottomLeftTopRight) {
  TexturedVertex quad[4];
  WriteQuad(quad, 10, 20, 30, 40, 0.1f, 0.2f, 0.3f, 0.4f);
  // Each row is x, y, u, v. Vertices 0 and 1 carry the two corners as passed in, and vertices 2
  // and 3 mix them.
  const float expected[4][4] = {{10, 20, 0.1f, 0.2f}, {30, 40, 0.3f, 0.4f}, {10, 40, 0.1f, 0.4f}, {30, 20, 0.3f, 0.2f}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(quad[k].x, expected[k][0]) << k;
    EXPECT_EQ(quad[k].y, expected[k][1]) << k;
    EXPECT_EQ(quad[k].u, expected[k][2]) << k;
    EXPECT_EQ(quad[k].v, expected[k][3]) << k;
    EXPECT_EQ(quad[k].z, 0.5f);
    EXPECT_EQ(quad[k].rhw, 1.0f);
    EXPECT_EQ(quad[k].color, 0xFFFFFFFFu);
  }
  // The constructor is given no colour, so white has to be its default.
  TexturedVertex built(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(built.color, 0xFFFFFFFFu);
}

TEST(QuadRecords, IndexPatternOfTheTwentyQuadBatch) {
  TriangleIndices triangles[40];
  WriteQuadIndices(triangles, 20);
  for (UINT q = 0; q < 20; ++q) {
    const TriangleIndices& first = triangles[2 * q];
    const TriangleIndices& second = triangles[2 * q + 1];
    // Quad 1, for example, uses 4, 5, 6 and 4, 7, 5. The two triangles share the diagonal between
    // the quad's first two vertices.
    EXPECT_EQ((std::vector<UINT>{first.a, first.b, first.c}), (std::vector<UINT>{4 * q, 4 * q + 1, 4 * q + 2}));
    EXPECT_EQ((std::vector<UINT>{second.a, second.b, second.c}), (std::vector<UINT>{4 * q, 4 * q + 3, 4 * q + 1}));
  }
  // The last quad starts at vertex 4 * 19 = 76, which makes its second triangle 76, 79, 77.
  EXPECT_EQ(triangles[39].a, 76u);
  EXPECT_EQ(triangles[39].b, 79u);
  EXPECT_EQ(triangles[39].c, 77u);
  // Both triangles of a quad run clockwise on screen (y down): positive signed area.
  TexturedVertex quad[4];
  WriteQuad(quad, 0, 0, 10, 10, 0, 0, 1, 1);
  for (const TriangleIndices& t : {triangles[0], triangles[1]}) {
    const TexturedVertex &p = quad[t.a], &q = quad[t.b], &r = quad[t.c];
    // For the first triangle, (0,0), (10,10), (0,10), this is 10 * 10 - 10 * 0 = 100. A
    // counterclockwise triangle would come out negative and be dropped by Direct3D's default
    // culling.
    EXPECT_GT((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x), 0.0f);
  }
}

// With widths -2, 10, -3 the left bearing counts as 2, so the advance is 2 + 10 - 3 = 9, or 12
// when a negative right bearing is ignored. The 70000 case wraps to 70000 - 65536 = 4464.
TEST(GlyphAdvance, AbsoluteLeftBearingAndTheRightBearingRule) {
  struct Case {
    ABC abc;
    RightBearing rule;
    WORD advance;
  } cases[] = {
      {{2, 10, 3}, RightBearing::Counted, 15},       {{-2, 10, 3}, RightBearing::Counted, 15},
      {{-2, 10, -3}, RightBearing::Counted, 9},      {{-2, 10, -3}, RightBearing::PositiveOnly, 12},
      {{1, 10, 0}, RightBearing::PositiveOnly, 11},  {{1, 10, 4}, RightBearing::PositiveOnly, 15},
      {{0, 70000, 0}, RightBearing::Counted, static_cast<WORD>(70000)},  // held in 16 bits
  };
  for (const Case& c : cases)
    EXPECT_EQ(GlyphAdvance(c.abc, c.rule), c.advance) << c.abc.abcA << " " << c.abc.abcB << " " << c.abc.abcC;
}

// The buffer's twentieth place is for the terminator, so 19 characters fit exactly and 20 is the
// shortest length that gets cut.
TEST(CopyGlyphText, TextsOfTwentyCharactersOrMoreKeepTheirFirstNineteen) {
  struct Case {
    const WCHAR* text;
    UINT length;
  } cases[] = {{u"", 0}, {u"abc", 3}, {u"0123456789012345678", 19}, {u"01234567890123456789", 19},
               {u"0123456789012345678901234", 19}};
  for (const Case& c : cases) {
    WCHAR buffer[GlyphTextBufferSize];
    EXPECT_EQ(CopyGlyphText(buffer, c.text), c.length);
    EXPECT_EQ(wcslen(buffer), c.length);
    for (UINT i = 0; i < c.length; ++i) EXPECT_EQ(buffer[i], c.text[i]);
  }
}

// A memory DC with the programs' surface font, for the measurement.
class GlyphDc {
 public:
  GlyphDc() {
    surface.font = CreateTextFont(20);
    CreateTextSurfaceDc(&surface, true);
  }
  ~GlyphDc() { ReleaseTextSurface(&surface); }
  // Asks GDI for the widths directly, so the run and block tests check how advances are summed,
  // apart from the functions under test.
  WORD Advance(WCHAR c) {
    ABC abc = {};
    GetCharABCWidthsW(surface.dc, c, c, &abc);
    return GlyphAdvance(abc, RightBearing::Counted);
  }
  LONG LineHeight() { return GlyphLineHeight(surface.dc); }
  TextSurface surface;
};

TEST(GlyphMeasure, RunAndBlockForms) {
  GlyphDc dc;
  const LONG lh = dc.LineHeight();
  // Guards the height checks below: with a line height of zero, a wrong number of rows could still
  // match.
  ASSERT_GE(lh, 18);
  SIZE run = {};
  MeasureGlyphRun(dc.surface.dc, u"aW b", &run);
  EXPECT_EQ(run.cx, dc.Advance(u'a') + dc.Advance(u'W') + dc.Advance(u' ') + dc.Advance(u'b'));
  EXPECT_EQ(run.cy, lh);

  // Every character adds a gap of 2 when spaced, so a line of two gains 4. Row gaps of 4 come only
  // with line feeds: two feeds give three lines and 8 extra pixels, even if the middle line is
  // empty. An empty text is still one line high.
  struct Case {
    const WCHAR* text;
    BlockSpacing form;
    LONG cx, cy;
  } cases[] = {
      {u"W", BlockSpacing::Tight, dc.Advance(u'W'), lh},
      {u"ab\nW", BlockSpacing::Spaced, std::max(dc.Advance(u'a') + dc.Advance(u'b') + 4, dc.Advance(u'W') + 2),
       2 * lh + 4},
      {u"a\n\nb", BlockSpacing::Spaced, std::max(dc.Advance(u'a'), dc.Advance(u'b')) + 2, 3 * lh + 8},
      {u"\nab", BlockSpacing::Tight, dc.Advance(u'a') + dc.Advance(u'b'), 2 * lh},
      {u"", BlockSpacing::Spaced, 0, lh},
  };
  for (const Case& c : cases) {
    SIZE block = {};
    MeasureGlyphBlock(dc.surface.dc, c.text, &block, c.form);
    EXPECT_EQ(block.cx, c.cx) << &c - cases;
    EXPECT_EQ(block.cy, c.cy) << &c - cases;
  }
}

// The program's objects for a layout, on a real device.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fault settings outlive a test, so any left over are cleared before the device and its
    // resources are created.
    tw::settings::Mutable().faults.clear();
    tw::faults::Reset();
    ASSERT_TRUE(test.Create());
    surface.font = CreateTextFont(20);
    // A small texture to begin with, which the row and grid layouts release and replace by one of
    // the measured size.
    test.device()->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    CreateTextSurfaceDc(&surface, true);
    // Sized for the full batch of 80 vertices, because a layout uploads four vertices for each
    // quad of its capacity, including quads it did not fill.
    ASSERT_EQ(test.device()->CreateVertexBuffer(4 * GlyphBatchQuads * sizeof(TexturedVertex), 0,
                                                TexturedVertexFormat, D3DPOOL_DEFAULT, &buffer, nullptr),
              S_OK);
  }
  void TearDown() override {
    // Either pointer can be null here: SetUp may have stopped early, and a failed layout leaves no
    // texture.
    if (buffer) buffer->Release();
    if (texture) texture->Release();
    ReleaseTextSurface(&surface);
  }
  // Passes the address of the texture pointer, so a layout's replacement lands in the fixture and
  // TearDown releases that one.
  GlyphTarget Target() { return {test.device(), &texture, &surface, buffer}; }
  // Reads back the first count vertices, four to a quad, in the corner order top left, bottom
  // right, bottom left, top right.
  std::vector<TexturedVertex> Vertices(UINT count) {
    std::vector<TexturedVertex> out(count);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, count * sizeof(TexturedVertex), &data, D3DLOCK_READONLY), S_OK);
    std::memcpy(out.data(), data, count * sizeof(TexturedVertex));
    buffer->Unlock();
    return out;
  }
  WORD Advance(WCHAR c) {
    ABC abc = {};
    GetCharABCWidthsW(surface.dc, c, c, &abc);
    return GlyphAdvance(abc, RightBearing::Counted);
  }

  TestDevice test;
  TextSurface surface;
  IDirect3DTexture9* texture = nullptr;
  IDirect3DVertexBuffer9* buffer = nullptr;
};

// The string has 17 characters, one of them a space, which leaves 16 quads.
TEST_F(LayoutTest, RowOfTheProgramStringGivesSixteenQuadsSpacedByTwo) {
  const WCHAR* text = u"퇴근전 커밋!..asFF.고고씽";
  SIZE extent = {};
  MeasureGlyphRun(surface.dc, text, &extent);
  // The count goes in as the most quads allowed and comes back as the number written.
  UINT count = static_cast<UINT>(wcslen(text));
  ASSERT_EQ(LayoutGlyphRow(Target(), text, &count, extent), S_OK);
  EXPECT_EQ(count, 16u);
  D3DSURFACE_DESC desc = {};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, static_cast<UINT>(extent.cx));
  EXPECT_EQ(desc.Height, static_cast<UINT>(extent.cy));
  EXPECT_EQ(surface.width, extent.cx);

  auto v = Vertices(4 * 16);
  EXPECT_EQ(v[0].x, 50.0f);
  EXPECT_EQ(v[0].y, 50.0f);
  // Vertex 1 is the bottom right corner, so its y is the origin plus one line height.
  EXPECT_EQ(v[1].y, 50.0f + extent.cy);
  // These two pens repeat the layout's walk: x moves over the screen with the gaps, tx over the
  // texture without them.
  float x = 50.0f, tx = 0.0f;
  UINT quad = 0;
  for (const WCHAR* p = text; *p; ++p) {
    WORD advance = Advance(*p);
    if (*p != u' ') {
      EXPECT_FLOAT_EQ(v[4 * quad].x, x) << quad;
      EXPECT_FLOAT_EQ(v[4 * quad + 1].x, x + advance) << quad;
      EXPECT_FLOAT_EQ(v[4 * quad].u, tx / (extent.cx - 1)) << quad;
      // The divisor is one less than the height, so the bottom coordinate passes 1: a height of 20
      // gives 20 / 19.
      EXPECT_FLOAT_EQ(v[4 * quad + 1].v, static_cast<float>(extent.cy) / (extent.cy - 1));
      ++quad;
    }
    // A space also moves both pens. After advances of 10 and 6 the third character starts at x =
    // 50 + 12 + 8 = 70 but at texel 16.
    x += advance + 2;
    tx += advance;
  }
}

TEST_F(LayoutTest, RowClampsTheCountToTheBatch) {
  const WCHAR* text = u"abcdefghijklmnopqrstuvwxy";  // 25 glyphs
  SIZE extent = {};
  // The extent covers all 25 letters, so the texture is wider than the 20 cells that get quads.
  MeasureGlyphRun(surface.dc, text, &extent);
  UINT count = 25;
  ASSERT_EQ(LayoutGlyphRow(Target(), text, &count, extent), S_OK);
  EXPECT_EQ(count, 20u);
  auto v = Vertices(80);
  // Vertices 76 and 79 are the top left and top right corners of the last quad.
  EXPECT_GT(v[79].x, v[76].x);  // the twentieth quad is written, over a real cell
}

TEST_F(LayoutTest, RowWithoutATextureLeavesCountAndBuffer) {
  // Set only now, because SetUp needs CreateTexture to work for the fixture's own texture.
  tw::settings::Mutable().faults = {{"CreateTexture", 0}};
  tw::faults::Reset();
  SIZE extent = {};
  MeasureGlyphRun(surface.dc, u"ab", &extent);
  UINT count = 2;
  EXPECT_EQ(LayoutGlyphRow(Target(), u"ab", &count, extent), E_FAIL);
  tw::settings::Mutable().faults.clear();
  EXPECT_EQ(count, 2u);
  // The old texture is released before the new one is tried, so the pointer must be null or
  // TearDown would release it a second time.
  EXPECT_EQ(texture, nullptr);
}

TEST_F(LayoutTest, GridRowsAndLineFeeds) {
  // Line feeds and spaces give no quads: the first text has 19 characters, less one space and two
  // feeds, so 16. An empty line still takes up a row, which puts the b of the second text on row
  // 2.
  struct Case {
    const WCHAR* text;
    UINT quads;
    std::vector<int> rowOfQuad;  // screen and texture row of each quad
  } cases[] = {
      {u"퇴근 커밋!..\nasFF.\n고고씽.", 16, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2}},
      {u"a\n\nb", 2, {0, 2}},
      {u"\nab", 2, {1, 1}},
  };
  for (const Case& c : cases) {
    SIZE extent = {};
    // The spaced extent includes the row gaps, so the texture is taller than its rows of text, and
    // the v values below divide by that larger height.
    MeasureGlyphBlock(surface.dc, c.text, &extent, BlockSpacing::Spaced);
    const LONG lh = GlyphLineHeight(surface.dc);
    UINT count = static_cast<UINT>(wcslen(c.text));
    ASSERT_EQ(LayoutGlyphGrid(Target(), c.text, &count, extent), S_OK);
    ASSERT_EQ(count, c.quads);
    auto v = Vertices(4 * count);
    int previousRow = -1;
    for (UINT q = 0; q < count; ++q) {
      const int row = c.rowOfQuad[q];
      // With a line height of 20 and three rows the extent is 3 * 20 + 8 = 68 high. Row 2 then
      // starts at y = 50 + 2 * 24 = 98 on screen and at v = 40 / 67 in the texture.
      EXPECT_FLOAT_EQ(v[4 * q].y, 50.0f + row * (lh + 4)) << q;
      EXPECT_FLOAT_EQ(v[4 * q].v, static_cast<float>(row * lh) / (extent.cy - 1)) << q;
      EXPECT_FLOAT_EQ(v[4 * q + 1].v, static_cast<float>(row * lh + lh) / (extent.cy - 1)) << q;
      // The first quad of a row sits at the left edge, which holds here because none of the rows
      // begins with a space.
      if (row != previousRow) {
        EXPECT_EQ(v[4 * q].x, 50.0f) << q;
        EXPECT_EQ(v[4 * q].u, 0.0f) << q;
      }
      previousRow = row;
    }
  }
}

TEST_F(LayoutTest, PairQuadsAdjoinInScreenAndTexture) {
  // The pair layout does not resize anything and divides by 255, so it needs the surface and the
  // texture at the fixed size.
  CreateTextSurface(&surface, FixedSurfaceSize, FixedSurfaceSize, true);
  IDirect3DTexture9* fixed = nullptr;
  test.device()->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &fixed, nullptr);
  // The pair layout keeps the texture it is given, so the fixture's first one is released by hand.
  // TearDown then releases the new one.
  texture->Release();
  texture = fixed;
  // Three characters for a buffer of two quads: the layout has to stop after the second.
  const WCHAR* text = u"퇴근전";
  SIZE extent = {};
  MeasureGlyphRun(surface.dc, text, &extent, RightBearing::PositiveOnly);
  ASSERT_EQ(LayoutGlyphPair(Target(), text, extent), S_OK);
  auto v = Vertices(8);
  EXPECT_EQ(v[0].x, 50.0f);
  EXPECT_EQ(v[4].x, v[1].x);  // no gap
  EXPECT_EQ(v[4].u, v[1].u);  // the second cell starts where the first ends
  EXPECT_EQ(v[0].y, 50.0f);
  EXPECT_EQ(v[4].y, 50.0f);
  EXPECT_FLOAT_EQ(v[1].v, static_cast<float>(extent.cy) / 255.0f);
}

TEST_F(LayoutTest, CreateQuadBuffersFillsBothAndStopsAtTheFailingStep) {
  TexturedVertex vertices[4];
  WriteQuad(vertices, 50, 50, 306, 306, 0, 0, 1, 1);
  TriangleIndices triangles[2];
  WriteQuadIndices(triangles, 1);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(CreateQuadBuffers(test.device(), vertices, sizeof vertices, TexturedVertexFormat, triangles, 2, &vb, &ib),
            S_OK);
  void* data = nullptr;
  // An offset and size of 0 lock the whole buffer.
  ASSERT_EQ(ib->Lock(0, 0, &data, D3DLOCK_READONLY), S_OK);
  EXPECT_EQ(std::memcmp(data, triangles, sizeof triangles), 0);
  ib->Unlock();
  ASSERT_EQ(vb->Lock(0, 0, &data, D3DLOCK_READONLY), S_OK);
  EXPECT_EQ(std::memcmp(data, vertices, sizeof vertices), 0);
  vb->Unlock();
  ReleaseQuadBuffers(&vb, &ib);
  // The second half reuses both pointers, and its check that no index buffer was made relies on
  // this null.
  EXPECT_EQ(vb, nullptr);
  EXPECT_EQ(ib, nullptr);

  // Fails the third step, after the vertex buffer has been created and filled.
  tw::settings::Mutable().faults = {{"CreateIndexBuffer", 0}};
  tw::faults::Reset();
  EXPECT_EQ(CreateQuadBuffers(test.device(), vertices, sizeof vertices, TexturedVertexFormat, triangles, 2, &vb, &ib),
            E_FAIL);
  tw::settings::Mutable().faults.clear();
  EXPECT_NE(vb, nullptr);  // made before the failure; the caller releases it
  EXPECT_EQ(ib, nullptr);
  // Release has to cope with one pointer set and the other null.
  ReleaseQuadBuffers(&vb, &ib);
}

}  // namespace

}  // namespace tw::test
