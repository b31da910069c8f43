/*
 * Draws text through font objects and judges it by the pixels that reach the screen, by the
 * measured rectangles and by the calls a sprite receives. Most tests compare two frames that must
 * be equal, such as a warm font against a fresh one, and often add a check that something was
 * drawn, since two blank frames would be equal too. Fonts come from MakeFont, which keeps them for
 * TearDown to release. A frame must be presented before it is read back, so each drawing is
 * enclosed by BeginFrame and EndFrame.
 */
#include "d3dx9/d3dx_font.h"
#include "d3dx9/device_state_saver.h"
#include "d3dx9/tests/device_fixture.h"

#include <string>
#include <vector>

namespace tw::test {

namespace {

using tw::test::DeviceTest;

// Its colour bits are 0, so in a frame cleared to it a word other than 0 marks a pixel that text
// has touched.
constexpr D3DCOLOR kBlack = 0xFF000000;

class FontTest : public DeviceTest {
 protected:
  // The fixture owns the returned reference, so tests must not release it. A failed creation
  // stores null, which TearDown skips. Fonts are kept in order of creation, and tests may index
  // them.
  ID3DXFont* MakeFont(INT height, BOOL italic = FALSE) {
    ID3DXFont* font = nullptr;
    EXPECT_EQ(D3DXCreateFontA(device_, height, 0, 0, 1, italic, DEFAULT_CHARSET, 0, 0, 0, "Arial", &font), S_OK);
    fonts_.push_back(font);
    return font;
  }
  void TearDown() override {
    // Fonts are released while the device still exists; the base TearDown releases the device and
    // destroys the window.
    for (ID3DXFont* font : fonts_)
      if (font) font->Release();
    DeviceTest::TearDown();
  }
  // The presented frame, as 0x00RRGGBB words.
  std::vector<uint32_t> Frame() const {
    // Pixels go in row by row, so pixel (x, y) is at index y * kWidth + x.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(Pixel(x, y));
    return pixels;
  }
  // The rectangle is taken by value, so whatever DrawText writes to it stays here. The null sprite
  // makes the font draw with a batch of its own.
  std::vector<uint32_t> DrawnA(ID3DXFont* font, const char* text, RECT rect, DWORD format) {
    BeginFrame(kBlack);
    font->DrawTextA(nullptr, text, -1, &rect, format, 0xFFFFFFFF);
    EndFrame();
    return Frame();
  }
  std::vector<ID3DXFont*> fonts_;
};

// A positive height asks for the whole cell; a negative one asks for the em, which is the cell
// less its internal leading.
TEST_F(FontTest, HeightsFollowTheGdiRule) {
  TEXTMETRICA cell{}, em{};
  ASSERT_TRUE(MakeFont(28)->GetTextMetricsA(&cell));
  ASSERT_TRUE(MakeFont(-28)->GetTextMetricsA(&em));
  EXPECT_EQ(cell.tmHeight, 28);
  EXPECT_EQ(em.tmHeight - em.tmInternalLeading, 28);
  EXPECT_GT(em.tmHeight, cell.tmHeight);  // a cell of 28 has smaller glyphs than an em of 28
  D3DXFONT_DESCA desc{};
  // Index 1 is the font of height -28, the second one made. Its description keeps the sign of the
  // height as it was passed.
  ASSERT_EQ(fonts_[1]->GetDescA(&desc), S_OK);
  EXPECT_EQ(desc.Height, -28);
  EXPECT_STREQ(desc.FaceName, "Arial");
}

TEST_F(FontTest, DrawTextReturnsTheHeightAndCalcRectMeasuresWithoutDrawing) {
  ID3DXFont* font = MakeFont(-12);
  TEXTMETRICA metrics{};
  font->GetTextMetricsA(&metrics);
  // The first rectangle starts empty at (3, 4) to show that measuring keeps the left and top edges
  // and moves only the right and bottom ones.
  RECT ab = {3, 4, 3, 4}, a = {0, 0, 0, 0}, b = {0, 0, 0, 0};
  std::vector<uint32_t> blank = DrawnA(font, "", {0, 0, 0, 0}, DT_NOCLIP);
  BeginFrame(kBlack);
  EXPECT_EQ(font->DrawTextA(nullptr, "AB", -1, &ab, DT_CALCRECT, 0xFFFFFFFF), metrics.tmHeight);
  font->DrawTextA(nullptr, "A", -1, &a, DT_CALCRECT, 0xFFFFFFFF);
  // The count of 1 and the -1 above both mean the whole one-letter text, so the two ways of giving
  // a length are used side by side.
  font->DrawTextA(nullptr, "B", 1, &b, DT_CALCRECT, 0xFFFFFFFF);
  EndFrame();
  EXPECT_EQ(Frame(), blank);
  EXPECT_EQ(ab.left, 3);
  EXPECT_EQ(ab.top, 4);
  // The width of "AB" must be the sum of both letters' widths, so nothing is added or taken away
  // between them.
  EXPECT_EQ(ab.right - ab.left, (a.right - a.left) + (b.right - b.left));
  EXPECT_EQ(ab.bottom - ab.top, metrics.tmHeight);

  RECT two = {0, 0, 0, 0};
  BeginFrame(kBlack);
  EXPECT_EQ(font->DrawTextA(nullptr, "A\nB", -1, &two, DT_NOCLIP, 0xFFFFFFFF), 2 * metrics.tmHeight);
  EndFrame();
  EXPECT_NE(Frame(), blank);
}

TEST_F(FontTest, WrappedLinesStayInsideTheirRectangle) {
  // Italic glyphs can lean out past their advance, which puts the clip at the box's edges to a
  // harder test.
  ID3DXFont* font = MakeFont(-12, TRUE);
  const RECT box = {4, 6, 44, 30};
  const char* text = "Wrap me 0123456789_A123456789 \xC0\xCC";  // ends in a Korean syllable (code page 949)
  RECT measured = box;
  BeginFrame(kBlack);
  INT height = font->DrawTextA(nullptr, text, -1, &measured, DT_WORDBREAK | DT_CALCRECT, 0xFFFFFFFF);
  EndFrame();
  // The box is 24 pixels high. A greater measured height means that the drawing below has lines to
  // cut off at the bottom.
  EXPECT_GT(height, 30 - 6);  // more lines than fit
  // The run of 21 characters has no blank to wrap at, yet the measured rectangle must not grow
  // past x = 44.
  EXPECT_LE(measured.right, box.right);

  std::vector<uint32_t> frame = DrawnA(font, text, box, DT_WORDBREAK);
  int inside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
      if (frame[y * kWidth + x] != 0) {
        EXPECT_TRUE(in) << x << ", " << y;
        inside += in;
      }
    }
  // Without this count a frame with no text at all would pass the loop above.
  EXPECT_GT(inside, 20);
}

TEST_F(FontTest, InvalidAnsiBytesDrawTheReplacementCharacter) {
  ID3DXFont* font = MakeFont(-12);
  // 0xC0 opens a two-byte character that never comes: not valid code page 949 text.
  std::vector<uint32_t> bad = DrawnA(font, "A\xC0", {2, 2, 0, 0}, DT_NOCLIP);
  // The right and bottom edges lie before the left and top ones; with DT_NOCLIP the rectangle
  // serves only to place the text at (2, 2).
  RECT rect = {2, 2, 0, 0};
  BeginFrame(kBlack);
  font->DrawTextW(nullptr, u"A\xFFFD", -1, &rect, DT_NOCLIP, 0xFFFFFFFF);
  EndFrame();
  EXPECT_EQ(bad, Frame());
  // Equal frames could also mean that both texts lost their second character; differing from a
  // lone "A" rules that out.
  std::vector<uint32_t> alone = DrawnA(font, "A", {2, 2, 0, 0}, DT_NOCLIP);
  EXPECT_NE(bad, alone);
}

TEST_F(FontTest, GlyphsAreRenderedOnce) {
  ID3DXFont* font = MakeFont(-12);
  // The cast is valid because D3DXCreateFontA made this object; the interface itself offers no way
  // to the glyph cache.
  const auto& cache = static_cast<tw::d3dx::D3dxFont*>(font)->Cache();
  std::vector<uint32_t> first = DrawnA(font, "abcabc", {1, 1, 0, 0}, DT_NOCLIP);
  const uint64_t rendered = cache.GlyphsRendered();
  // Six characters, but only three different ones, so three glyphs are rendered.
  EXPECT_EQ(rendered, 3u);
  std::vector<uint32_t> second = DrawnA(font, "abcabc", {1, 1, 0, 0}, DT_NOCLIP);
  EXPECT_EQ(cache.GlyphsRendered(), rendered);
  EXPECT_EQ(first, second);
  // The range includes both ends: a to e is five characters, of which a, b and c are cached, so
  // the count goes from 3 to 5.
  EXPECT_EQ(font->PreloadCharacters('a', 'e'), S_OK);  // only d and e are new
  EXPECT_EQ(cache.GlyphsRendered(), rendered + 2);
}

// A font keeps its recent layouts: a DrawText that repeats one, or differs from one only in its
// text, rectangle, format or colour, or comes after more layouts than the font keeps, draws and
// measures what a font that never drew before does.
TEST_F(FontTest, RepeatedDrawTextDrawsAndMeasuresLikeAFreshFont) {
  struct Case {
    const char* name;
    const char* text;
    RECT rect;
    DWORD format;
    D3DCOLOR color;
  };
  // The order matters: one warm font goes through the cases in turn, so each meets the layouts
  // that its near twins before it have left behind.
  const Case cases[] = {
      {"first", "Hello world", {2, 2, 60, 20}, 0, 0xFFFFFFFF},
      {"the same again", "Hello world", {2, 2, 60, 20}, 0, 0xFFFFFFFF},
      {"another colour", "Hello world", {2, 2, 60, 20}, 0, 0x80FF0000},
      {"a narrower clip", "Hello world", {2, 2, 24, 20}, 0, 0xFFFFFFFF},
      {"a lower clip", "Hello world", {2, 2, 24, 9}, 0, 0xFFFFFFFF},
      {"unclipped", "Hello world", {2, 2, 24, 9}, DT_NOCLIP, 0xFFFFFFFF},
      {"wrapped", "Hello world", {2, 2, 24, 40}, DT_WORDBREAK, 0xFFFFFFFF},
      {"one letter differs", "Hello worle", {2, 2, 24, 40}, DT_WORDBREAK, 0xFFFFFFFF},
      {"moved a pixel", "Hello world", {3, 2, 25, 40}, DT_WORDBREAK, 0xFFFFFFFF},
      {"a shorter text", "Hello", {3, 2, 25, 40}, DT_WORDBREAK, 0xFFFFFFFF},
      {"right aligned", "Hello", {3, 2, 60, 40}, DT_RIGHT, 0xFFFFFFFF},
  };
  auto draw = [&](ID3DXFont* font, const Case& c, INT* height) {
    RECT rect = c.rect;
    BeginFrame(kBlack);
    *height = font->DrawTextA(nullptr, c.text, -1, &rect, c.format, c.color);
    EndFrame();
    return Frame();
  };
  // This needs no frame around it, since DT_CALCRECT only measures. All four edges are returned so
  // that a wrongly moved corner shows as well.
  auto measure = [&](ID3DXFont* font, const Case& c, INT* height) {
    RECT rect = c.rect;
    *height = font->DrawTextA(nullptr, c.text, -1, &rect, c.format | DT_CALCRECT, c.color);
    return std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom};
  };
  ID3DXFont* warm = MakeFont(-12);
  auto check = [&](const Case& c) {
    SCOPED_TRACE(c.name);
    // A new font for each case has no earlier layout to reuse when it draws. Its measurement
    // follows that drawing, in the same order as the warm font's below.
    ID3DXFont* fresh = MakeFont(-12);
    INT freshHeight = 0, warmHeight = 0, freshMeasuredHeight = 0, warmMeasuredHeight = 0;
    const std::vector<uint32_t> want = draw(fresh, c, &freshHeight);
    const std::vector<LONG> wantRect = measure(fresh, c, &freshMeasuredHeight);
    EXPECT_EQ(draw(warm, c, &warmHeight), want);
    EXPECT_EQ(warmHeight, freshHeight);
    EXPECT_EQ(measure(warm, c, &warmMeasuredHeight), wantRect);
    EXPECT_EQ(warmMeasuredHeight, freshMeasuredHeight);
  };
  for (const Case& c : cases) check(c);
  // Forty different texts, "0" to "39", come between the first case's earlier runs and its repeat
  // below, so the repeat cannot count on a layout that is still kept.
  for (int i = 0; i < 40; ++i) {
    const std::string text = std::to_string(i);
    RECT rect = {0, 0, 60, 20};
    BeginFrame(kBlack);
    warm->DrawTextA(nullptr, text.c_str(), -1, &rect, 0, 0xFFFFFFFF);
    EndFrame();
  }
  check(cases[0]);
  INT first = 0, narrower = 0;
  // The right edge at 60 against 24 must change the picture; if the clip had no effect, the clip
  // cases above would compare equal for nothing.
  EXPECT_NE(draw(warm, cases[0], &first), draw(warm, cases[3], &narrower));  // the clip shows
}

TEST_F(FontTest, GetDcHoldsTheSameGdiFont) {
  ID3DXFont* font = MakeFont(-17);
  HDC dc = font->GetDC();
  ASSERT_NE(dc, nullptr);
  // Both calls give the same handle, so the DC belongs to the font and the test does not release
  // it.
  EXPECT_EQ(font->GetDC(), dc);
  TEXTMETRICW gdi{}, own{};
  ASSERT_TRUE(::GetTextMetricsW(dc, &gdi));
  ASSERT_TRUE(font->GetTextMetricsW(&own));
  // The metrics GDI reports for the DC match the font's own only if the same font is selected in
  // it.
  EXPECT_EQ(gdi.tmHeight, own.tmHeight);
  EXPECT_EQ(gdi.tmAscent, own.tmAscent);
  EXPECT_EQ(gdi.tmAveCharWidth, own.tmAveCharWidth);
}

TEST_F(FontTest, FullMipChainDrawsTheSamePixelsAsOneLevel) {
  ID3DXFont* chained = nullptr;
  // D3DX_DEFAULT as the level count asks for the full mip chain. Text is drawn one texel to a
  // pixel, so the smaller levels must not affect it.
  ASSERT_EQ(D3DXCreateFontA(device_, -12, 0, 0, D3DX_DEFAULT, FALSE, DEFAULT_CHARSET, 0, 0, 0, "Arial", &chained), S_OK);
  fonts_.push_back(chained);
  EXPECT_EQ(DrawnA(chained, "Mip", {1, 1, 0, 0}, DT_NOCLIP), DrawnA(MakeFont(-12), "Mip", {1, 1, 0, 0}, DT_NOCLIP));
}

TEST_F(FontTest, DrawsThroughTheCallersSpriteInItsBatch) {
  ID3DXFont* font = MakeFont(-12);
  std::vector<uint32_t> direct = DrawnA(font, "Hi", {1, 1, 0, 0}, DT_NOCLIP);
  ID3DXSprite* sprite = nullptr;
  ASSERT_EQ(D3DXCreateSprite(device_, &sprite), S_OK);
  RECT rect = {1, 1, 0, 0};
  BeginFrame(kBlack);
  // Blending must be asked for here: the font draws in the caller's batch, and without
  // D3DXSPRITE_ALPHABLEND the glyphs' alpha would not show.
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
  font->DrawTextA(sprite, "Hi", -1, &rect, DT_NOCLIP, 0xFFFFFFFF);
  // The quads may stay queued until End draws them, so it has to come before EndFrame ends the
  // scene.
  sprite->End();
  EndFrame();
  EXPECT_EQ(Frame(), direct);
  // This sprite is not in fonts_ and holds a reference to the device, so the test releases it
  // itself.
  sprite->Release();
}

// A sprite of the program's own: it records what the font object hands it.
class RecordingSprite : public ID3DXSprite {
 public:
  // Every interface is refused, so a caller that asks gets null and has only the ID3DXSprite
  // methods to work with.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The count is a constant because the sprite lives on the test's stack: no Release may delete
  // it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTransform(D3DXMATRIX*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetTransform(const D3DXMATRIX*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Begin(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3*,
                                 const D3DXVECTOR3* position, D3DCOLOR color) override {
    // A missing source is recorded as an empty rectangle and a missing position as x = -1, which
    // the checks on width and order can tell from real values. The texture is kept without a
    // reference, so it is good only while the font lives.
    draws.push_back({texture, source ? *source : RECT{}, position ? position->x : -1, color});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Flush() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE End() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnLostDevice() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnResetDevice() override { return S_OK; }

  struct Quad {
    IDirect3DTexture9* texture;
    RECT source;
    float x;
    D3DCOLOR color;
  };
  std::vector<Quad> draws;
};

// A sprite that is not the platform's gets a Draw a glyph, also as a fresh font's first DrawText.
TEST_F(FontTest, DrawsThroughASpriteOfTheProgramsOwn) {
  ID3DXFont* font = MakeFont(-12);
  RecordingSprite sprite;
  RECT rect = {1, 1, 0, 0};
  BeginFrame(kBlack);
  EXPECT_GT(font->DrawTextA(&sprite, "Hi", -1, &rect, DT_NOCLIP, 0xFF336699), 0);
  EndFrame();
  ASSERT_EQ(sprite.draws.size(), 2u);
  for (const RecordingSprite::Quad& q : sprite.draws) {
    EXPECT_NE(q.texture, nullptr);
    EXPECT_EQ(q.color, 0xFF336699u);
    EXPECT_GT(q.source.right, q.source.left);
  }
  EXPECT_LT(sprite.draws[0].x, sprite.draws[1].x);
  // The clear to kBlack reads back as 0, so any other pixel would mean that the font drew beside
  // handing its glyphs to the sprite.
  EXPECT_EQ(Frame(), std::vector<uint32_t>(size_t(kWidth) * kHeight, 0));  // the font drew nothing itself
}

// A sprite of the program's own may draw text with the same font from inside its Draw: the text
// being drawn keeps its glyphs however many others the font lays out meanwhile.
TEST_F(FontTest, ASpriteThatDrawsTextInItsDrawKeepsTheOuterTextWhole) {
  ID3DXFont* font = MakeFont(-12);
  RECT rect = {1, 1, 0, 0};
  // This run, with nothing drawn in between, records the glyphs that the reentering run must
  // reproduce.
  RecordingSprite plain;
  BeginFrame(kBlack);
  font->DrawTextA(&plain, "Outer text", -1, &rect, DT_NOCLIP, 0xFFFFFFFF);
  EndFrame();

  // Records each glyph like its base and then, before returning to the font's loop over the outer
  // text, has the same font draw other texts.
  struct ReenteringSprite : RecordingSprite {
    ID3DXFont* font = nullptr;
    bool inside = false;
    HRESULT STDMETHODCALLTYPE Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* center,
                                   const D3DXVECTOR3* position, D3DCOLOR color) override {
      RecordingSprite::Draw(texture, source, center, position, color);
      if (inside) return S_OK;
      inside = true;
      // More texts than the font keeps laid out, each a different length.
      for (int i = 0; i < 40; ++i) {
        // Text i ends in i + 1 equal letters. The letters repeat after 26, but the lengths do not:
        // i = 0 gives one 'a', i = 26 gives 27 of them.
        const std::string other = "inner " + std::string(size_t(i + 1), char('a' + i % 26));
        RECT at = {1, 20, 0, 0};
        // The null sprite sends the inner text through the font's own batch, so none of its glyphs
        // end up in this sprite's draws.
        font->DrawTextA(nullptr, other.c_str(), -1, &at, DT_NOCLIP, 0xFF00FF00);
      }
      // Cleared again, so that every glyph of the outer text sets off forty more layouts, not just
      // the first.
      inside = false;
      return S_OK;
    }
  } reentering;
  reentering.font = font;
  BeginFrame(kBlack);
  font->DrawTextA(&reentering, "Outer text", -1, &rect, DT_NOCLIP, 0xFFFFFFFF);
  EndFrame();
  // The loop indexes both lists by the same i, so a difference in length has to stop the test
  // here.
  ASSERT_EQ(reentering.draws.size(), plain.draws.size());
  for (size_t i = 0; i < plain.draws.size(); ++i) {
    EXPECT_EQ(reentering.draws[i].x, plain.draws[i].x) << i;
    const RECT &a = reentering.draws[i].source, &b = plain.draws[i].source;
    EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom) << i;
  }
}

// The font object's own batch sets only the states that do not already hold its values and puts
// back only those: from either start the text looks the same and every state is as it was.
TEST_F(FontTest, OwnBatchDrawsAlikeFromAnyStatesAndPutsThemBack) {
  ID3DXFont* font = MakeFont(-12);
  struct Start {
    const char* name;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> render;
    std::vector<std::pair<D3DSAMPLERSTATETYPE, DWORD>> sampler;
    DWORD colorOp;
  };
  // The first start leaves the device as created, D3DTOP_MODULATE being stage 0's default colour
  // operation. The second mixes states for the batch to set with states for it to leave alone.
  const Start starts[] = {
      {"defaults", {}, {}, D3DTOP_MODULATE},
      {"some of the batch's values, others not",
       {{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_ONE},
        {D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_ALPHAREF, 0x80}},
       {{D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP}, {D3DSAMP_MAGFILTER, D3DTEXF_POINT}},
       D3DTOP_SELECTARG2},
  };
  std::vector<uint32_t> first;
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    for (auto [state, value] : start.render) device_->SetRenderState(state, value);
    for (auto [state, value] : start.sampler) device_->SetSamplerState(0, state, value);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, start.colorOp);
    // Render states go in first and sampler states after them; the list taken after drawing must
    // keep this order for the two to compare.
    std::vector<DWORD> before;
    for (D3DRENDERSTATETYPE state : tw::d3dx::DeviceStateSaver::RenderStates()) {
      DWORD value = 0;
      device_->GetRenderState(state, &value);
      before.push_back(value);
    }
    for (D3DSAMPLERSTATETYPE state : tw::d3dx::DeviceStateSaver::SamplerStates()) {
      DWORD value = 0;
      device_->GetSamplerState(0, state, &value);
      before.push_back(value);
    }
    std::vector<uint32_t> drawn = DrawnA(font, "Wq", {1, 1, 0, 0}, DT_NOCLIP);
    std::vector<DWORD> after;
    for (D3DRENDERSTATETYPE state : tw::d3dx::DeviceStateSaver::RenderStates()) {
      DWORD value = 0;
      device_->GetRenderState(state, &value);
      after.push_back(value);
    }
    for (D3DSAMPLERSTATETYPE state : tw::d3dx::DeviceStateSaver::SamplerStates()) {
      DWORD value = 0;
      device_->GetSamplerState(0, state, &value);
      after.push_back(value);
    }
    EXPECT_EQ(after, before);
    DWORD colorOp = 0;
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &colorOp);
    EXPECT_EQ(colorOp, start.colorOp);
    // The first start's frame becomes the reference. A frame has 64 x 48 = 3072 words, so the list
    // is empty only before that.
    if (first.empty()) first = drawn;
    else EXPECT_EQ(drawn, first);
  }
  EXPECT_NE(first, std::vector<uint32_t>(first.size(), 0u));  // the text drew something
}

}  // namespace

}  // namespace tw::test
