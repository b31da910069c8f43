/*
 * Checks the sprite object by drawing tiny textures with known texels over a blue background and
 * reading single pixels back. Tests that need exact geometry compare the queued vertices as raw
 * words instead. A batch runs from Begin through its Draw calls to End, inside a frame when pixels
 * are to be read, and calls outside that order must fail. The fixture makes a new sprite for each
 * test, so a transform set in one test does not reach the next, but within a test it stays set
 * from batch to batch.
 */
#include "d3dx9/tests/device_fixture.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "d3dx9/draw_text_cache.h"
#include "d3dx9/sprite.h"

namespace tw::test {

namespace {

using tw::test::DeviceTest;

constexpr D3DCOLOR kBlue = 0xFF0000FF;

// Row 0: transparent black, half-transparent red, opaque green, the raw colour key (magenta, alpha 0);
// row 1: opaque white in every texel.
constexpr uint32_t kTexels[8] = {0x00000000, 0x80FF0000, 0xFF00FF00, 0x00FF00FF,
                                 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

// Compares the three colour channels and ignores the top byte. The tolerance of one step per
// channel leaves room for the rounding of the blend.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1) return false;
  return true;
}

// Owns one sprite and one 4 x 2 texture per test. The base fixture has to come up first, because
// both are made from its device, and go down last, because the sprite holds a reference to that
// device.
class SpriteTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(D3DXCreateSprite(device_, &sprite_), S_OK);
    texture_ = MakeTexture(4, 2, kTexels);
  }
  void TearDown() override {
    // The pointers are tested because a failed assertion in SetUp returns early and leaves them
    // null.
    if (sprite_) sprite_->Release();
    if (texture_) texture_->Release();
    DeviceTest::TearDown();
  }
  // Draws the whole texture in one complete frame. With no source and no centre given, the
  // texture's top left lands on (x, y).
  void DrawAt(DWORD flags, float x, float y, D3DCOLOR color) {
    BeginFrame(kBlue);
    D3DXVECTOR3 position(x, y, 0);
    ASSERT_EQ(sprite_->Begin(flags), S_OK);
    ASSERT_EQ(sprite_->Draw(texture_, nullptr, nullptr, &position, color), S_OK);
    ASSERT_EQ(sprite_->End(), S_OK);
    EndFrame();
  }
  ID3DXSprite* sprite_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
};

TEST_F(SpriteTest, WithoutAlphaBlendTexelsLandOneToOneAndAlphaDoesNotShow) {
  // Texel (0, 0) must land exactly on pixel (5, 7), without a half-pixel shift or filtering
  // between neighbours. Blending is off, so the half-transparent red shows as full red and the
  // texels with alpha 0 show their colour too.
  DrawAt(0, 5, 7, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(5, 7), 0x000000u);
  EXPECT_EQ(Pixel(6, 7), 0xFF0000u);
  EXPECT_EQ(Pixel(7, 7), 0x00FF00u);
  EXPECT_EQ(Pixel(8, 7), 0xFF00FFu);
  EXPECT_EQ(Pixel(5, 8), 0xFFFFFFu);
  // Nothing outside the 4 x 2 quad.
  EXPECT_EQ(Pixel(4, 7), 0x0000FFu);
  EXPECT_EQ(Pixel(9, 7), 0x0000FFu);
  EXPECT_EQ(Pixel(5, 6), 0x0000FFu);
  EXPECT_EQ(Pixel(5, 9), 0x0000FFu);
}

TEST_F(SpriteTest, AlphaBlendMixesByTexelAlphaTimesColourAlpha) {
  DrawAt(D3DXSPRITE_ALPHABLEND, 5, 7, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(5, 7), 0x0000FFu);                      // alpha 0: the blue stays
  // Red gives 255 * 128 / 255 = 128 (0x80) and the blue behind keeps 255 * 127 / 255 = 127 (0x7F).
  EXPECT_TRUE(Near(Pixel(6, 7), 0x80007F)) << std::hex << Pixel(6, 7);  // red at 128 over blue
  EXPECT_EQ(Pixel(7, 7), 0x00FF00u);
  EXPECT_EQ(Pixel(8, 7), 0x0000FFu);

  // White texels have alpha 255, so the product is 128: red and green reach 0x80, while blue is
  // 128 from the texel plus 127 from the background, 0xFF.
  DrawAt(D3DXSPRITE_ALPHABLEND, 5, 7, 0x80FFFFFF);  // the colour's alpha modulates the texel's
  EXPECT_TRUE(Near(Pixel(5, 8), 0x8080FF)) << std::hex << Pixel(5, 8);
}

TEST_F(SpriteTest, SourceRectangleAndCentrePlaceThePart) {
  BeginFrame(kBlue);
  // Right and bottom are exclusive, so this part is 2 x 1 texels. The centre counts from the
  // part's own corner, not the texture's: the left edge lands at 11 - 1 = 10.
  RECT source = {2, 0, 4, 1};  // green, magenta
  D3DXVECTOR3 center(1, 0, 0), position(11, 3, 0);
  sprite_->Begin(0);
  sprite_->Draw(texture_, &source, &center, &position, 0xFFFFFFFF);
  sprite_->End();
  EndFrame();
  EXPECT_EQ(Pixel(10, 3), 0x00FF00u);
  EXPECT_EQ(Pixel(11, 3), 0xFF00FFu);
  EXPECT_EQ(Pixel(12, 3), 0x0000FFu);
  EXPECT_EQ(Pixel(10, 4), 0x0000FFu);
}

TEST_F(SpriteTest, DepthSortDecidesWhichQuadEndsOnTop) {
  const uint32_t red[1] = {0xFFFF0000}, green[1] = {0xFF00FF00};
  IDirect3DTexture9* redTexture = MakeTexture(1, 1, red);
  IDirect3DTexture9* greenTexture = MakeTexture(1, 1, green);
  // Both quads cover the same pixel and are opaque, so `top` is simply the colour drawn last. Back
  // to front draws green (0.8) first and red last. In the other two cases green comes last and
  // shows although it is deeper, so depth sets the order only and rejects no pixel.
  struct Case {
    DWORD flags;
    uint32_t top;
  };
  // Red is queued first at depth 0.2, green second at 0.8.
  const Case cases[] = {{0, 0x00FF00}, {D3DXSPRITE_SORT_DEPTH_BACKTOFRONT, 0xFF0000},
                        {D3DXSPRITE_SORT_DEPTH_FRONTTOBACK, 0x00FF00}};
  for (const Case& c : cases) {
    BeginFrame(kBlue);
    D3DXVECTOR3 front(20, 20, 0.2f), back(20, 20, 0.8f);
    sprite_->Begin(c.flags);
    sprite_->Draw(redTexture, nullptr, nullptr, &front, 0xFFFFFFFF);
    sprite_->Draw(greenTexture, nullptr, nullptr, &back, 0xFFFFFFFF);
    sprite_->End();
    EndFrame();
    EXPECT_EQ(Pixel(20, 20), c.top) << c.flags;
  }
  redTexture->Release();
  greenTexture->Release();
}

// Red, green, red, green 2 x 2 quads queued left to right, each overlapping the one before by a
// column, and a last green one apart. Sorted by texture, both red ones go first (red ranks first:
// its first quad came first) and each quad keeps its own place; unsorted, the queue order decides
// each overlap. With a depth sort at one depth, the texture's rank breaks the tie.
TEST_F(SpriteTest, TextureSortGroupsQuadsByTextureAndKeepsEachWhereItWasQueued) {
  const uint32_t red[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
  const uint32_t green[4] = {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
  IDirect3DTexture9* redTexture = MakeTexture(2, 2, red);
  IDirect3DTexture9* greenTexture = MakeTexture(2, 2, green);
  constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBack = 0x0000FF;
  // The quads start at x = 10, 11, 12 and 13 and are two wide, so neighbours share columns 11, 12
  // and 13. Columns 10 and 14 belong to one quad each.
  struct Case {
    DWORD flags;
    uint32_t at11, at12, at13;  // the first overlap, the second, the third
  };
  // Only column 12 tells the orders apart. In queue order the third quad, red, covers the second,
  // green; grouped by texture, both greens follow both reds and green wins. The last case has
  // equal depths and no texture flag, so the queue order must survive the sort.
  const Case cases[] = {
      {0, kGreen, kRed, kGreen},
      {D3DXSPRITE_SORT_TEXTURE, kGreen, kGreen, kGreen},
      {D3DXSPRITE_SORT_TEXTURE | D3DXSPRITE_SORT_DEPTH_BACKTOFRONT, kGreen, kGreen, kGreen},
      {D3DXSPRITE_SORT_DEPTH_FRONTTOBACK, kGreen, kRed, kGreen},
  };
  for (const Case& c : cases) {
    BeginFrame(kBlue);
    ASSERT_EQ(sprite_->Begin(c.flags), S_OK);
    IDirect3DTexture9* queue[4] = {redTexture, greenTexture, redTexture, greenTexture};
    for (int i = 0; i < 4; ++i) {
      D3DXVECTOR3 position(static_cast<float>(10 + i), 10.0f, 0.5f);
      ASSERT_EQ(sprite_->Draw(queue[i], nullptr, nullptr, &position, 0xFFFFFFFF), S_OK);
    }
    D3DXVECTOR3 apart(30.0f, 20.0f, 0.5f);
    ASSERT_EQ(sprite_->Draw(greenTexture, nullptr, nullptr, &apart, 0xFFFFFFFF), S_OK);
    ASSERT_EQ(sprite_->End(), S_OK);
    EndFrame();
    for (int y : {10, 11}) {
      EXPECT_EQ(Pixel(10, y), kRed) << c.flags;
      EXPECT_EQ(Pixel(11, y), c.at11) << c.flags;
      EXPECT_EQ(Pixel(12, y), c.at12) << c.flags;
      EXPECT_EQ(Pixel(13, y), c.at13) << c.flags;
      EXPECT_EQ(Pixel(14, y), kGreen) << c.flags;
      EXPECT_EQ(Pixel(15, y), kBack) << c.flags;
    }
    // The window is one pixel larger than the separate quad on each side, so a quad that moved or
    // grew while being grouped shows up as well.
    for (int y = 19; y <= 22; ++y)
      for (int x = 29; x <= 32; ++x) {
        const bool inside = x >= 30 && x < 32 && y >= 20 && y < 22;
        EXPECT_EQ(Pixel(x, y), inside ? kGreen : kBack) << c.flags << " " << x << ", " << y;
      }
  }
  redTexture->Release();
  greenTexture->Release();
}

TEST_F(SpriteTest, TransformScalesAndMovesTheQuadsDrawnAfterIt) {
  const uint32_t green[1] = {0xFF00FF00};
  IDirect3DTexture9* one = MakeTexture(1, 1, green);
  D3DXMATRIX transform;
  D3DXMatrixIdentity(&transform);
  // D3DX multiplies row vectors, so the move sits in the fourth row and is applied after the
  // scale. The 1 x 1 quad at (2, 1) spans x from 2 * 3 + 10 = 16 to 3 * 3 + 10 = 19 and y from 1 *
  // 3 + 5 = 8 to 2 * 3 + 5 = 11.
  transform._11 = transform._22 = 3.0f;
  transform._41 = 10.0f;
  transform._42 = 5.0f;
  ASSERT_EQ(sprite_->SetTransform(&transform), S_OK);
  BeginFrame(kBlue);
  D3DXVECTOR3 position(2, 1, 0);
  sprite_->Begin(0);
  sprite_->Draw(one, nullptr, nullptr, &position, 0xFFFFFFFF);
  sprite_->End();
  EndFrame();
  for (int y = 7; y <= 11; ++y)
    for (int x = 15; x <= 19; ++x) {
      const bool inside = x >= 16 && x < 19 && y >= 8 && y < 11;
      EXPECT_EQ(Pixel(x, y), inside ? 0x00FF00u : 0x0000FFu) << x << ", " << y;
    }
  // The transform outlives the batch: End does not reset it.
  D3DXMATRIX back;
  ASSERT_EQ(sprite_->GetTransform(&back), S_OK);
  EXPECT_EQ(back._11, 3.0f);
  one->Release();
}

// A quad under the identity is queued without the transform's product, which for finite corners
// gives the same vertices bit for bit: the same quads queued under a transform that is the identity
// in every term the product uses (but not as a whole, so that the product is taken) must give the
// same words. Positions fractional, negative, a negative zero, large; centres and depths; colours
// whose bits are a NaN's; a texture whose size is not a power of two.
TEST_F(SpriteTest, QuadsUnderTheIdentityAreTheTransformsProductBitForBit) {
  std::vector<uint32_t> texels(7 * 3, 0xFFFFFFFF);
  IDirect3DTexture9* odd = MakeTexture(7, 3, texels.data());
  // `whole` passes a null source and `centred` decides whether a centre is passed, so `source` and
  // `center` count only when their flag says so.
  struct Quad {
    IDirect3DTexture9* texture;
    bool whole;
    RECT source;
    bool centred;
    D3DXVECTOR3 center, position;
    D3DCOLOR color;
  };
  const Quad quads[] = {
      {texture_, true, {}, false, {}, {5, 7, 0}, 0xFFFFFFFF},
      {texture_, false, {1, 0, 3, 2}, false, {}, {10.25f, -3.75f, 0}, 0x80FF0000},
      {odd, true, {}, true, {3.5f, 1.5f, 0.25f}, {100.5f, 200.125f, 0.75f}, 0x7FC00001},
      {odd, false, {2, 1, 7, 3}, false, {}, {-0.0f, -0.0f, -0.0f}, 0xFFFFFFFF},
      {odd, false, {0, 0, 1, 1}, true, {-2, -3, 0}, {16777215.0f, -16777215.0f, 1e-30f}, 0xFF800000},
      {odd, false, {6, 2, 7, 3}, false, {}, {0.333333f, 0.666667f, 0.5f}, 0x00000000},
      {texture_, false, {3, 1, 1, 0}, false, {}, {-1e6f, 1e6f, 0}, 0x12345678},  // a source drawn flipped
  };
  // Queues all quads in one batch and returns their vertex words. A null transform leaves the
  // sprite's current one in place.
  auto queued = [&](const D3DXMATRIX* transform) {
    if (transform) {
      EXPECT_EQ(sprite_->SetTransform(transform), S_OK);
    }
    EXPECT_EQ(sprite_->Begin(D3DXSPRITE_DONOTSAVESTATE), S_OK);
    for (const Quad& q : quads)
      EXPECT_EQ(sprite_->Draw(q.texture, q.whole ? nullptr : &q.source, q.centred ? &q.center : nullptr,
                              &q.position, q.color),
                S_OK);
    std::vector<uint32_t> words = static_cast<tw::d3dx::Sprite*>(sprite_)->QueuedVertexWords();
    // This must also close the batch, since the next call of the lambda expects Begin to succeed.
    sprite_->OnLostDevice();  // drops the batch undrawn
    return words;
  };
  // Has to run before the transform is set: it relies on the identity a new sprite starts with.
  const std::vector<uint32_t> placed = queued(nullptr);
  D3DXMATRIX product;
  D3DXMatrixIdentity(&product);
  product._44 = 2.0f;  // a term the product does not use
  const std::vector<uint32_t> multiplied = queued(&product);
  // Four corners per quad and seven words per corner: x, y, z, rhw, the colour, and two texture
  // coordinates. That makes 7 * 4 * 7 = 196 words.
  ASSERT_EQ(placed.size(), std::size(quads) * 4 * 7);
  // Integer words make the comparison strict. As floats, 0 and -0 would be equal and a NaN would
  // differ from itself.
  EXPECT_EQ(placed, multiplied);
  odd->Release();
}

// The font object's runs of glyphs queue the quads that Queue would for each glyph, under the
// identity and under a transform, in a batch that sorts by texture: the same words, the same draw.
TEST_F(SpriteTest, GlyphRunsQueueWhatQueueDoesForEachGlyph) {
  std::vector<uint32_t> texels(7 * 3, 0xFFFFFFFF);
  IDirect3DTexture9* odd = MakeTexture(7, 3, texels.data());
  // The list mixes a flipped source, negative places and places far outside the target. 16777217
  // has no exact float and becomes 16777216, so both paths have to convert it alike.
  const std::vector<tw::d3dx::PlacedGlyph> glyphs = {
      {0, {0, 0, 1, 1}, 5, 7},          {0, {2, 1, 7, 3}, -3, -4},         {0, {6, 2, 7, 3}, 0, 0},
      {0, {3, 1, 1, 0}, 16777217, -9},  {0, {1, 0, 4, 2}, 639, 479},       {0, {0, 0, 7, 3}, -100000, 250000},
  };
  D3DXMATRIX scaled;
  D3DXMatrixIdentity(&scaled);
  scaled._11 = 1.5f;
  scaled._22 = -0.75f;
  scaled._41 = 0.25f;
  auto* sprite = static_cast<tw::d3dx::Sprite*>(sprite_);
  // Without a reference from the batch, the textures must stay alive until EndBatch has drawn
  // them. They are released only after the last batch.
  constexpr DWORD kFlags = D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE | D3DXSPRITE_DO_NOT_ADDREF_TEXTURE;
  // The identity goes first because the scaled transform, once set, stays.
  for (bool identity : {true, false}) {
    SCOPED_TRACE(identity ? "identity" : "scaled");
    if (!identity) {
      ASSERT_EQ(sprite_->SetTransform(&scaled), S_OK);
    }
    // Fills, records and draws one batch, either as glyph runs or glyph by glyph, and returns the
    // words together with the pixels.
    auto queued = [&](bool asRun) {
      EXPECT_EQ(sprite->BeginBatch(kFlags), S_OK);
      // The first texture returns after the second, so the sort has two separate runs to bring
      // together.
      for (IDirect3DTexture9* texture : {odd, texture_, odd}) {
        if (asRun) {
          EXPECT_EQ(sprite->QueueGlyphs(texture, glyphs, 0x80FFFFFF), S_OK);
          continue;
        }
        for (const tw::d3dx::PlacedGlyph& g : glyphs) {
          const D3DXVECTOR3 position(static_cast<float>(g.x), static_cast<float>(g.y), 0.0f);
          EXPECT_EQ(sprite->Queue(texture, &g.source, nullptr, &position, 0x80FFFFFF), S_OK);
        }
      }
      std::vector<uint32_t> words = sprite->QueuedVertexWords();
      BeginFrame(kBlue);
      EXPECT_EQ(sprite->EndBatch(), S_OK);
      EndFrame();
      std::vector<uint32_t> pixels;
      // Under the identity the glyphs at (5, 7) and (0, 0) fall in this corner.
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) pixels.push_back(Pixel(x, y));
      return std::make_pair(words, pixels);
    };
    const auto one = queued(false), run = queued(true);
    ASSERT_EQ(one.first.size(), 3 * glyphs.size() * 4 * 7);
    EXPECT_EQ(run.first, one.first);
    EXPECT_EQ(run.second, one.second);
  }
  EXPECT_EQ(static_cast<tw::d3dx::Sprite*>(sprite_)->QueueGlyphs(nullptr, glyphs, 0), D3DERR_INVALIDCALL);
  odd->Release();
}

TEST_F(SpriteTest, EndPutsBackTheStatesBeginChanged) {
  IDirect3DTexture9* other = MakeTexture(1, 1, kTexels);
  // Each value set here differs from the one the sprite uses for itself, so a state that was not
  // put back cannot pass unnoticed.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device_->SetTexture(0, other);

  // With `restored` the caller's values are expected, otherwise those the sprite leaves behind,
  // including no texture at stage 0.
  auto check = [&](bool restored) {
    DWORD value = 0;
    device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, restored ? DWORD(TRUE) : DWORD(FALSE));
    device_->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, restored ? DWORD(D3DCULL_CW) : DWORD(D3DCULL_NONE));
    device_->GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, restored ? DWORD(D3DBLEND_ONE) : DWORD(D3DBLEND_SRCALPHA));
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, restored ? DWORD(D3DTOP_SELECTARG2) : DWORD(D3DTOP_MODULATE));
    device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, restored ? DWORD(D3DTADDRESS_WRAP) : DWORD(D3DTADDRESS_CLAMP));
    device_->GetFVF(&value);
    EXPECT_EQ(value, restored ? DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE)
                              : DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    IDirect3DBaseTexture9* bound = nullptr;
    device_->GetTexture(0, &bound);
    EXPECT_EQ(bound, restored ? static_cast<IDirect3DBaseTexture9*>(other) : nullptr);
    // GetTexture adds a reference to what it returns.
    if (bound) bound->Release();
  };

  // The saving batch goes first. The other one leaves the sprite's states on the device, and
  // nothing would set the caller's again.
  DrawAt(0, 1, 1, 0xFFFFFFFF);
  check(true);
  DrawAt(D3DXSPRITE_DONOTSAVESTATE, 1, 1, 0xFFFFFFFF);
  check(false);
  other->Release();
}

TEST_F(SpriteTest, HoldsTheDeviceAndQueuedTexturesUntilDrawn) {
  // COM shows a count only as a return value, so this adds a reference and gives it back: Release
  // returns the count as it was before.
  auto count = [](IUnknown* object) {
    object->AddRef();
    return object->Release();
  };
  const ULONG deviceRefs = count(device_), textureRefs = count(texture_);
  ID3DXSprite* second = nullptr;
  ASSERT_EQ(D3DXCreateSprite(device_, &second), S_OK);
  EXPECT_EQ(count(device_), deviceRefs + 1);
  D3DXVECTOR3 position(0, 0, 0);
  second->Begin(0);
  second->Draw(texture_, nullptr, nullptr, &position, 0xFFFFFFFF);
  // Draw takes the reference, as the batch was begun without the flag that turns this off, and End
  // gives it back.
  EXPECT_EQ(count(texture_), textureRefs + 1);
  second->End();
  EXPECT_EQ(count(texture_), textureRefs);
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_EQ(count(device_), deviceRefs);
}

TEST_F(SpriteTest, CallsOutOfOrderFail) {
  D3DXVECTOR3 position(0, 0, 0);
  EXPECT_EQ(sprite_->Draw(texture_, nullptr, nullptr, &position, 0xFFFFFFFF), D3DERR_INVALIDCALL);
  EXPECT_EQ(sprite_->End(), D3DERR_INVALIDCALL);
  ASSERT_EQ(sprite_->Begin(0), S_OK);
  // A refused Begin or Draw leaves the open batch as it was, which is why End still succeeds
  // below.
  EXPECT_EQ(sprite_->Begin(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(sprite_->Draw(nullptr, nullptr, nullptr, &position, 0xFFFFFFFF), D3DERR_INVALIDCALL);
  EXPECT_EQ(sprite_->End(), S_OK);
  ID3DXSprite* none = nullptr;
  EXPECT_EQ(D3DXCreateSprite(nullptr, &none), D3DERR_INVALIDCALL);
  EXPECT_EQ(none, nullptr);
}

}  // namespace

}  // namespace tw::test
