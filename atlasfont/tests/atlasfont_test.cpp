// AtlasFont on the platform's software device: atlas sizing, the coverage texels, the glyph table,
// the two state blocks, state restoration, releases and batching (seen through the trace).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "atlasfont/atlas_font.h"
#include "quads/tests/test_device.h"
#include "runtime/faults.h"
#include "runtime/platform_reset.h"
#include "runtime/settings.h"
#include "runtime/trace.h"

namespace tw::test {

namespace {

using tw::test::TestDevice;
using tw::test::TraceArgs;
using tw::test::TraceCalls;
using tw::test::TraceRecorder;

// 0x0F shifts to 0 and stays transparent, while 0x10 is the lowest value that gives a visible
// texel, 0x1FFF. The pixel with full red and green but blue 0x0F shows that the other channels are
// ignored.
TEST(AtlasTexel, CoverageInTheBlueByteBecomesFourBitAlphaOverWhite) {
  struct Case {
    DWORD pixel;
    WORD texel;
  } cases[] = {
      {0x00000000, 0x0000}, {0x0000000F, 0x0000}, {0x00000010, 0x1FFF},
      {0x000000FF, 0xFFFF}, {0x00FFFF0F, 0x0000},  // only the blue byte counts
      {0x00000080, 0x8FFF},
  };
  for (const Case& c : cases) EXPECT_EQ(AtlasTexel(c.pixel), c.texel) << std::hex << c.pixel;
}

// faceName has 80 bytes, so 79 characters and a terminator are the most that fits; 80 is the first
// length that has to be cut, and 200 takes the same path.
TEST(AtlasFontConstruction, FaceNamesUpTo79BytesAreKeptWholeLongerOnesCutTo79) {
  std::string name79(79, 'a'), name80(80, 'b'), name200(200, 'c');
  AtlasFont whole(name79.c_str(), 16, 0);
  EXPECT_EQ(std::string(whole.faceName), name79);
  EXPECT_EQ(whole.faceName[79], 0);
  for (const std::string* longName : {&name80, &name200}) {
    AtlasFont cut(longName->c_str(), 16, 0);
    EXPECT_EQ(std::string(cut.faceName), longName->substr(0, 79));
  }
  AtlasFont plain("Arial", 16, AtlasFontFlags::Bold);
  EXPECT_STREQ(plain.faceName, "Arial");
  EXPECT_EQ(plain.pointHeight, 16u);
  EXPECT_EQ(plain.styleFlags, AtlasFontFlags::Bold);
  EXPECT_EQ(plain.device, nullptr);
  EXPECT_EQ(plain.atlasWidth, 0u);
  EXPECT_EQ(plain.rasterScale, 0.0f);
}

// Tests here change the texture limits and faults in the global settings, some without undoing it,
// so the platform is reset on both sides of each test.
class AtlasFontTest : public ::testing::Test {
 protected:
  void SetUp() override { tw::platform::Reset(); }
  void TearDown() override { tw::platform::Reset(); }
};

// Each threshold is tested on both sides, 20 against 21 and 40 against 41. The scale of 1 also
// shows that 1024 does not exceed this device's limit, so no size was reduced.
TEST_F(AtlasFontTest, AtlasSizeFollowsThePointHeight) {
  TestDevice test;
  ASSERT_TRUE(test.Create());
  struct Case {
    DWORD points, size;
  } cases[] = {{20, 256}, {21, 512}, {40, 512}, {41, 1024}};
  for (const Case& c : cases) {
    AtlasFont font("Arial", c.points, 0);
    ASSERT_EQ(font.BuildAtlas(test.device()), S_OK);
    EXPECT_EQ(font.atlasWidth, c.size) << c.points;
    EXPECT_EQ(font.atlasHeight, c.size) << c.points;
    EXPECT_EQ(font.rasterScale, 1.0f);
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(font.atlasTexture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Width, c.size);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  }
}

// 16 x 96 / 72 is 21.33, which MulDiv rounds to 21; BuildAtlas negates it to request a character
// height.
TEST_F(AtlasFontTest, SixteenPointArialAsksGdiForLogicalHeightMinus21) {
  TestDevice test;
  ASSERT_TRUE(test.Create());
  AtlasFont font("Arial", 16, 0);
  TraceRecorder trace;
  font.BuildAtlas(test.device());
  auto fonts = TraceCalls(trace.Lines(), "CreateFontA(");
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(TraceArgs(fonts[0]).at(0), -21) << fonts[0];
}

TEST_F(AtlasFontTest, GlyphTableCellsAndCharacter127) {
  TestDevice test;
  ASSERT_TRUE(test.Create());
  AtlasFont font("Arial", 16, 0);
  ASSERT_EQ(font.BuildAtlas(test.device()), S_OK);
  // BuildAtlas fills rows up to character 126, so this last row still has the zeros of its
  // initialiser. DrawString accepts 127 and reads this row for it.
  const GlyphRect zero = font.glyphRects[127 - 32];
  EXPECT_EQ(zero.left, 0.0f);
  EXPECT_EQ(zero.top, 0.0f);
  EXPECT_EQ(zero.right, 0.0f);
  EXPECT_EQ(zero.bottom, 0.0f);
  // The space has a measured cell like every other character, at the atlas's top-left corner.
  const GlyphRect space = font.glyphRects[0];
  EXPECT_EQ(space.left, 0.0f);
  EXPECT_EQ(space.top, 0.0f);
  EXPECT_GT(space.right, 0.0f);
  EXPECT_GT(space.bottom, 0.0f);
  // Cells follow each other with a one-texel gap in the first row.
  const float texel = 1.0f / static_cast<float>(font.atlasWidth);
  // A first cell cx texels wide ends at cx / 256 and the next starts at (cx + 1) / 256.
  EXPECT_FLOAT_EQ(font.glyphRects[1].left, space.right + texel);
  for (int c = 33; c <= 126; ++c) EXPECT_GT(font.glyphRects[c - 32].right, font.glyphRects[c - 32].left) << c;
}

// Runs the same text twice, first with the default limit and then with 512. The limited atlas is
// rasterised at half size, and since DrawString divides by rasterScale both runs have to cover
// about the same width on screen.
TEST_F(AtlasFontTest, DeviceLimitedTo512TexelsHalvesTheRasterAndDrawsGlyphsAtFullSize) {
  // Ink is found by its red channel: the magenta text has it, the blue background does not. The
  // result spans the outermost inked columns, both included.
  auto inkWidth = [](const std::vector<uint32_t>& pixels) {
    int left = TestDevice::kWidth, right = -1;
    for (int y = 0; y < TestDevice::kHeight; ++y)
      for (int x = 0; x < TestDevice::kWidth; ++x)
        if ((pixels[static_cast<size_t>(y) * TestDevice::kWidth + x] >> 16) & 0xFF) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return right - left + 1;
  };
  int widths[2] = {};
  for (int limited = 0; limited < 2; ++limited) {
    if (limited) {
      tw::settings::Mutable().caps.maxTextureWidth = 512;
      tw::settings::Mutable().caps.maxTextureHeight = 512;
    }
    TestDevice test;
    ASSERT_TRUE(test.Create());
    AtlasFont font("Arial", 41, 0);
    TraceRecorder trace;
    ASSERT_EQ(font.BuildAtlas(test.device()), S_OK);
    auto fonts = TraceCalls(trace.Lines(), "CreateFontA(");
    ASSERT_EQ(fonts.size(), 1u);
    // 41 points at 96 (or, halved, 48) logical pixels per inch.
    EXPECT_EQ(TraceArgs(fonts[0]).at(0), limited ? -27 : -55) << fonts[0];
    EXPECT_EQ(font.atlasWidth, limited ? 512u : 1024u);
    EXPECT_EQ(font.atlasHeight, limited ? 512u : 1024u);
    EXPECT_EQ(font.rasterScale, limited ? 0.5f : 1.0f);
    ASSERT_EQ(font.CreateDrawObjects(), S_OK);
    test.device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    test.device()->BeginScene();
    EXPECT_EQ(font.DrawString(20, 20, 0xFFFF00FF, "HHHH", 0), S_OK);
    test.device()->EndScene();
    widths[limited] = inkWidth(test.PresentAndRead());
  }
  // Without this floor two blank pictures would have equal widths and pass.
  EXPECT_GT(widths[0], 100);
  // Rounding keeps the widths from matching exactly: height 27 doubled is 54, not 55, and cells
  // are measured in whole texels before they are enlarged.
  EXPECT_NEAR(widths[1], widths[0], 8);  // four glyphs of a half-size raster, doubled
}

// savedState is checked too because a block has its recorded values until the first Capture, and
// DrawString has not run here. Adding Bold shows that another style bit does not disturb the depth
// test.
TEST_F(AtlasFontTest, BothStateBlocksRecordTheDepthTestFlag) {
  TestDevice test;
  ASSERT_TRUE(test.Create());
  for (DWORD flags : {DWORD{0}, AtlasFontFlags::DepthTest, AtlasFontFlags::DepthTest | AtlasFontFlags::Bold}) {
    AtlasFont font("Arial", 16, flags);
    font.BuildAtlas(test.device());
    ASSERT_EQ(font.CreateDrawObjects(), S_OK);
    const DWORD expected = (flags & AtlasFontFlags::DepthTest) ? TRUE : FALSE;
    for (IDirect3DStateBlock9* block : {font.savedState, font.drawState}) {
      test.device()->SetRenderState(D3DRS_ZENABLE, 2);  // neither value
      test.device()->SetRenderState(D3DRS_ALPHAREF, 99);
      block->Apply();
      DWORD z = 0, ref = 0;
      test.device()->GetRenderState(D3DRS_ZENABLE, &z);
      test.device()->GetRenderState(D3DRS_ALPHAREF, &ref);
      EXPECT_EQ(z, expected) << flags;
      EXPECT_EQ(ref, 8u);
    }
  }
}

// The 30 recorded states, each given a value that none of the drawing states has.
struct StateProbe {
  enum Kind { Render, Stage, Sampler } kind;
  // stage is the texture stage or the sampler index and is unused for Render. type stores the enum
  // value as a plain DWORD, cast back at the call, so one table can hold three kinds of state.
  DWORD stage, type, callerValue;
};
// A state added to RecordDrawState needs a row here with a value unlike the drawing one, or a
// missing restore would go unseen. Min and mag use anisotropic filtering because DrawString can
// set both point and linear. ZENABLE as TRUE differs only for a font without DepthTest. The
// texture binding is recorded as well but is checked separately in the test.
const StateProbe kProbes[] = {
    {StateProbe::Render, 0, D3DRS_ZENABLE, TRUE},
    {StateProbe::Render, 0, D3DRS_ALPHABLENDENABLE, FALSE},
    {StateProbe::Render, 0, D3DRS_SRCBLEND, D3DBLEND_ONE},
    {StateProbe::Render, 0, D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {StateProbe::Render, 0, D3DRS_ALPHATESTENABLE, FALSE},
    {StateProbe::Render, 0, D3DRS_ALPHAREF, 200},
    {StateProbe::Render, 0, D3DRS_ALPHAFUNC, D3DCMP_LESS},
    {StateProbe::Render, 0, D3DRS_FILLMODE, D3DFILL_WIREFRAME},
    {StateProbe::Render, 0, D3DRS_CULLMODE, D3DCULL_NONE},
    {StateProbe::Render, 0, D3DRS_STENCILENABLE, TRUE},
    {StateProbe::Render, 0, D3DRS_CLIPPING, FALSE},
    {StateProbe::Render, 0, D3DRS_CLIPPLANEENABLE, 1},
    {StateProbe::Render, 0, D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS},
    {StateProbe::Render, 0, D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE},
    {StateProbe::Render, 0, D3DRS_FOGENABLE, TRUE},
    {StateProbe::Render, 0, D3DRS_COLORWRITEENABLE, 0x7},
    {StateProbe::Stage, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG2},
    {StateProbe::Stage, 0, D3DTSS_COLORARG1, D3DTA_TFACTOR},
    {StateProbe::Stage, 0, D3DTSS_COLORARG2, D3DTA_CURRENT},
    {StateProbe::Stage, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {StateProbe::Stage, 0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
    {StateProbe::Stage, 0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR},
    {StateProbe::Stage, 0, D3DTSS_TEXCOORDINDEX, 1},
    {StateProbe::Stage, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2},
    {StateProbe::Stage, 1, D3DTSS_COLOROP, D3DTOP_ADD},
    {StateProbe::Stage, 1, D3DTSS_ALPHAOP, D3DTOP_ADD},
    {StateProbe::Sampler, 0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC},
    {StateProbe::Sampler, 0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC},
    {StateProbe::Sampler, 0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
};

void SetProbe(IDirect3DDevice9* device, const StateProbe& p) {
  if (p.kind == StateProbe::Render) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(p.type), p.callerValue);
  if (p.kind == StateProbe::Stage)
    device->SetTextureStageState(p.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(p.type), p.callerValue);
  if (p.kind == StateProbe::Sampler)
    device->SetSamplerState(p.stage, static_cast<D3DSAMPLERSTATETYPE>(p.type), p.callerValue);
}

DWORD GetProbe(IDirect3DDevice9* device, const StateProbe& p) {
  DWORD value = 0xDEADBEEF;
  if (p.kind == StateProbe::Render) device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(p.type), &value);
  if (p.kind == StateProbe::Stage)
    device->GetTextureStageState(p.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(p.type), &value);
  if (p.kind == StateProbe::Sampler)
    device->GetSamplerState(p.stage, static_cast<D3DSAMPLERSTATETYPE>(p.type), &value);
  return value;
}

// The caller's values are set, one string is drawn, and each state is read back. Filtered gets its
// own round because it changes two sampler states after drawState has been applied.
TEST_F(AtlasFontTest, DrawStringLeavesEveryRecordedStateAsItFoundIt) {
  TestDevice test;
  ASSERT_TRUE(test.Create());
  IDirect3DDevice9* device = test.device();
  AtlasFont font("Arial", 16, 0);
  font.BuildAtlas(device);
  ASSERT_EQ(font.CreateDrawObjects(), S_OK);
  IDirect3DTexture9* callerTexture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &callerTexture, nullptr), S_OK);

  for (DWORD flags : {DWORD{0}, AtlasDrawFlags::Filtered}) {
    for (const StateProbe& p : kProbes) SetProbe(device, p);
    device->SetTexture(0, callerTexture);
    device->BeginScene();
    EXPECT_EQ(font.DrawString(20, 20, 0xFFFF00FF, "Restore me\n~!", flags), S_OK);
    device->EndScene();
    for (const StateProbe& p : kProbes)
      EXPECT_EQ(GetProbe(device, p), p.callerValue) << "flags " << flags << " state " << p.kind << "/" << p.type;
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, callerTexture);
    if (bound) bound->Release();
  }
  device->SetTexture(0, nullptr);
  callerTexture->Release();
}

TEST_F(AtlasFontTest, FilteredDrawsWithLinearFiltersInsideTheCall) {
  TestDevice test;
  ASSERT_TRUE(test.Create());
  AtlasFont font("Arial", 16, 0);
  font.BuildAtlas(test.device());
  ASSERT_EQ(font.CreateDrawObjects(), S_OK);
  // Started after CreateDrawObjects, whose recording also calls SetSamplerState. The two calls
  // left are DrawString's own; filters changed through the state blocks do not appear as such
  // calls.
  TraceRecorder trace;
  test.device()->BeginScene();
  font.DrawString(0, 0, 0xFFFFFFFF, "a", AtlasDrawFlags::Filtered);
  test.device()->EndScene();
  auto lines = trace.Lines();
  auto filters = TraceCalls(lines, "IDirect3DDevice9::SetSamplerState(");
  ASSERT_EQ(filters.size(), 2u);
  for (const std::string& line : filters) EXPECT_EQ(TraceArgs(line).at(2), D3DTEXF_LINEAR) << line;
}

TEST_F(AtlasFontTest, ReleasesRepeatedDoNothingAndDrawStringWithoutDeviceFails) {
  // Counts of live COM objects bracket the device and the font, so a missed or doubled Release
  // shows up as a difference.
  const int liveBefore = tw::trace::LiveCom();
  {
    TestDevice test;
    ASSERT_TRUE(test.Create());
    const int liveWithDevice = tw::trace::LiveCom();
    AtlasFont never("Arial", 16, 0);
    EXPECT_EQ(never.DrawString(0, 0, 0xFFFFFFFF, "x", 0), E_FAIL);
    EXPECT_EQ(never.ReleaseDrawObjects(), S_OK);
    EXPECT_EQ(never.ReleaseAtlas(), S_OK);

    auto* font = new AtlasFont("Arial", 16, 0);
    font->BuildAtlas(test.device());
    ASSERT_EQ(font->CreateDrawObjects(), S_OK);
    EXPECT_EQ(tw::trace::LiveCom(), liveWithDevice + 4);  // texture, vertex buffer, two state blocks
    // The second round meets pointers that are already null and must not release again. The one
    // object left is the atlas texture, which belongs to ReleaseAtlas.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(font->ReleaseDrawObjects(), S_OK);
      EXPECT_EQ(font->vertexBuffer, nullptr);
      EXPECT_EQ(font->savedState, nullptr);
      EXPECT_EQ(font->drawState, nullptr);
      EXPECT_EQ(tw::trace::LiveCom(), liveWithDevice + 1);
    }
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(font->ReleaseAtlas(), S_OK);
      EXPECT_EQ(font->atlasTexture, nullptr);
      EXPECT_EQ(font->device, nullptr);
      EXPECT_EQ(tw::trace::LiveCom(), liveWithDevice);
    }
    EXPECT_EQ(font->DrawString(0, 0, 0xFFFFFFFF, "x", 0), E_FAIL);
    delete font;
    EXPECT_EQ(tw::trace::LiveCom(), liveWithDevice);
  }
  EXPECT_EQ(tw::trace::LiveCom(), liveBefore);
}

// A batch is drawn when triangles x 3 passes 294. Each case lists the expected draws and locks:
// one lock at the start and one more after each full batch, so 51 glyphs give draws of 100 and 2
// triangles with two locks.
TEST_F(AtlasFontTest, BatchesOfFiftyGlyphsSeenThroughTheTrace) {
  TestDevice test;
  ASSERT_TRUE(test.Create());
  AtlasFont font("Arial", 16, 0);
  font.BuildAtlas(test.device());
  ASSERT_EQ(font.CreateDrawObjects(), S_OK);

  // 49 letters with 99 spaces between and after them: 98 triangles make 294, just short of a
  // flush. If spaces took vertices, a second draw would appear.
  const std::string spaced = [] {
    std::string s;
    for (int i = 0; i < 49; ++i) s += i % 2 ? "k " : "k   ";
    return s;
  }();
  struct Case {
    std::string text;
    std::vector<long long> draws;  // triangle counts in order
    int locks;
  } cases[] = {
      {"", {}, 1},
      {std::string(50, 'W'), {100}, 2},
      {std::string(51, 'W'), {100, 2}, 2},
      {spaced, {98}, 1},                          // 49 glyphs and any number of spaces
      {std::string(10, ' '), {}, 1},               // spaces never count
      {"\x01\x1f\x80\xff\n\t", {}, 1},             // control characters and high bytes draw nothing
      {std::string("a\x7f"), {4}, 1},              // 127: two zero-area triangles
  };
  for (const Case& c : cases) {
    TraceRecorder trace;
    test.device()->BeginScene();
    EXPECT_EQ(font.DrawString(10, 10, 0xFFFFFFFF, c.text.c_str(), 0), S_OK);
    test.device()->EndScene();
    auto lines = trace.Lines();
    auto draws = TraceCalls(lines, "IDirect3DDevice9::DrawPrimitive(");
    std::vector<long long> triangles;
    for (const std::string& line : draws) {
      auto args = TraceArgs(line);
      ASSERT_EQ(args.size(), 3u) << line;
      EXPECT_EQ(args[0], D3DPT_TRIANGLELIST);
      // Each discarding lock writes from the start of the buffer, so the first vertex is 0 for
      // each draw.
      EXPECT_EQ(args[1], 0);
      triangles.push_back(args[2]);
    }
    EXPECT_EQ(triangles, c.draws) << c.text;
    auto locks = TraceCalls(lines, "IDirect3DVertexBuffer9::Lock(");
    EXPECT_EQ(static_cast<int>(locks.size()), c.locks) << c.text;
    for (const std::string& line : locks) EXPECT_EQ(TraceArgs(line).at(2), D3DLOCK_DISCARD) << line;  // offset, size, flags
    // Equal counts mean that no lock is left open, including the one taken after an exactly full
    // batch.
    EXPECT_EQ(TraceCalls(lines, "IDirect3DVertexBuffer9::Unlock(").size(), locks.size()) << c.text;
    EXPECT_EQ(TraceCalls(lines, "IDirect3DStateBlock9::Capture(").size(), 1u);
    // One Apply is drawState's at the start and the other savedState's at the end, however many
    // batches lie between.
    EXPECT_EQ(TraceCalls(lines, "IDirect3DStateBlock9::Apply(").size(), 2u);
  }
}

// The line advance is the space cell's height in atlas texels, also when the raster was halved.
TEST_F(AtlasFontTest, LineFeedReturnsToTheStartOneSpaceCellLower) {
  // 16 points fit a 256 atlas at full scale; 41 points under a 512 limit are rasterised at half.
  struct Case {
    DWORD points, maxTexture;
  } cases[] = {{16, 4096}, {41, 512}};
  for (const Case& c : cases) {
    // The width alone is enough, as BuildAtlas compares only MaxTextureWidth.
    tw::settings::Mutable().caps.maxTextureWidth = c.maxTexture;
    TestDevice test;
    ASSERT_TRUE(test.Create());
    AtlasFont font("Arial", c.points, 0);
    font.BuildAtlas(test.device());
    ASSERT_EQ(font.CreateDrawObjects(), S_OK);
    // Draws one string on a cleared black target and returns the smallest box around its ink; the
    // text is white, so a non-zero blue byte marks ink. Clearing each time keeps earlier strings
    // out.
    auto inkBox = [&](const char* text) {
      test.device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
      test.device()->BeginScene();
      font.DrawString(30, 40, 0xFFFFFFFF, text, 0);
      test.device()->EndScene();
      auto pixels = test.PresentAndRead();
      // An inverted box, so that the first inked pixel sets all four sides. Right and bottom are
      // included in the box.
      RECT box = {TestDevice::kWidth, TestDevice::kHeight, -1, -1};
      for (int y = 0; y < TestDevice::kHeight; ++y)
        for (int x = 0; x < TestDevice::kWidth; ++x)
          if (pixels[static_cast<size_t>(y) * TestDevice::kWidth + x] & 0xFF) {
            box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x), box.bottom = std::max<LONG>(box.bottom, y);
          }
      return box;
    };
    auto same = [](const RECT& a, const RECT& b) {
      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    const RECT one = inkBox("B"), two = inkBox("BB");
    // Control characters other than the line feed and bytes from 0x80 are skipped where they stand.
    EXPECT_TRUE(same(inkBox("B\r\x01\x80\xff" "B"), two)) << c.points;
    // The leading line feed brings x back to 30 and lowers the text by one advance, so only the
    // top and bottom may move.
    const RECT below = inkBox("\nB");
    const float lineAdvance = (font.glyphRects[0].bottom - font.glyphRects[0].top) * font.atlasHeight;
    EXPECT_EQ(below.left, one.left) << c.points;
    // Atlas sizes here are powers of two, so the advance is an exact whole number and the cast
    // loses nothing.
    EXPECT_EQ(below.top, one.top + static_cast<LONG>(lineAdvance)) << c.points;
    EXPECT_EQ(below.bottom - below.top, one.bottom - one.top) << c.points;
    // Guards against a zero advance, with which the comparison above would pass without the line
    // feed having any effect.
    EXPECT_GT(lineAdvance, 15.0f);
  }
}

// CreateDrawObjects returns on the buffer's failure before recording any state block, so all three
// pointers stay null.
TEST_F(AtlasFontTest, CreateDrawObjectsFailingLeavesNothingAndDrawStringFails) {
  TestDevice test;
  ASSERT_TRUE(test.Create());
  AtlasFont font("Arial", 16, 0);
  font.BuildAtlas(test.device());
  tw::settings::Mutable().faults = {{"CreateVertexBuffer", 0}};
  tw::faults::Reset();
  EXPECT_TRUE(FAILED(font.CreateDrawObjects()));
  tw::settings::Mutable().faults.clear();
  EXPECT_EQ(font.vertexBuffer, nullptr);
  EXPECT_EQ(font.savedState, nullptr);
  EXPECT_EQ(font.drawState, nullptr);
  // The device is set here, so this failure comes from the check of the draw objects, not from the
  // null device check.
  EXPECT_EQ(font.DrawString(0, 0, 0xFFFFFFFF, "x", 0), E_FAIL);
}

// BuildAtlas creates the texture before any GDI object, so an early return has nothing to clean
// up.
TEST_F(AtlasFontTest, TextureCreationFailingReturnsItsResultBeforeAnyGdiObject) {
  TestDevice test;
  ASSERT_TRUE(test.Create());
  AtlasFont font("Arial", 16, 0);
  tw::settings::Mutable().faults = {{"CreateTexture", 0}};
  tw::faults::Reset();
  TraceRecorder trace;
  EXPECT_TRUE(FAILED(font.BuildAtlas(test.device())));
  tw::settings::Mutable().faults.clear();
  EXPECT_EQ(font.atlasTexture, nullptr);
  EXPECT_EQ(TraceCalls(trace.Lines(), "CreateCompatibleDC(").size(), 0u);
  // Character 33 would have a width above zero once measured, so the zero shows that the glyph
  // loop never ran.
  EXPECT_EQ(font.glyphRects[33 - 32].right, 0.0f);
}

}  // namespace

}  // namespace tw::test
