// The colour-key rule, its in-place form and the transfer into a texture, on small rasters.
#include <gtest/gtest.h>

#include <vector>

#include "textsurface/tests/fake_texture.h"
#include "textsurface/textsurface.h"

namespace tw::test {

namespace {

// A surface over plain memory: only bits, width and height matter to the transfer.
struct MemorySurface {
  std::vector<DWORD> pixels;
  TextSurface surface;
  MemorySurface(int width, int height, DWORD fill) : pixels(static_cast<size_t>(width) * height, fill) {
    surface.bits = pixels.data();
    surface.width = width;
    surface.height = height;
  }
  DWORD& At(int i, int j) { return pixels[static_cast<size_t>(j) * surface.width + i]; }
};

TEST(ColorKeyRule, KeyBecomesTransparentBlackEverythingElseOpaque) {
  struct Case {
    DWORD pixel, texel;
  } cases[] = {
      {0x00FF00FF, 0x00000000},  // the key
      {0x0000FF00, 0xFF00FF00},  // green text
      {0x00000000, 0xFF000000},  // black is a colour, not the key
      {0xFFFF00FF, 0xFFFF00FF},  // key colour with a top byte: not the key
      {0x01FF00FF, 0xFFFF00FF},
      {0x00FF00FE, 0xFFFF00FE},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyedTexel(c.pixel), c.texel) << std::hex << c.pixel;
}

TEST(ColorKeyRule, InPlaceConversionUsesTheSameRule) {
  std::vector<DWORD> raster = {0x00FF00FF, 0x0000FF00, 0xFFFF00FF, 0x00000000, 0x00FF00FF, 0x00123456};
  std::vector<DWORD> expected;
  for (DWORD p : raster) expected.push_back(KeyedTexel(p));
  ConvertColorKeyInPlace(raster.data(), 3, 2);
  EXPECT_EQ(raster, expected);
  ConvertColorKeyInPlace(nullptr, 3, 2);  // no pixels: nothing, no crash
}

// Words the rule must tell apart, placed so that each lands in every lane of the vector blocks and
// in the word-by-word tail: run lengths around the block sizes, rows packed or strided.
TEST(ColorKeyRule, EveryWordOfEveryRunLengthFollowsTheRule) {
  const DWORD words[] = {0x00FF00FF, 0x0000FF00, 0xFFFF00FF, 0x00FF00FE, 0x00000000, 0x80FF00FF, 0x00FE00FF, 0xFF000000};
  for (int columns : {1, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 47, 64, 100}) {
    for (int rows : {1, 3}) {
      for (int padding : {0, 5}) {
        const int stride = columns + padding;
        std::vector<DWORD> source(static_cast<size_t>(stride) * rows);
        for (size_t k = 0; k < source.size(); ++k) source[k] = words[(k * 5 + k / 8) % 8];
        std::vector<DWORD> dest(source.size(), 0x5A5A5A5A), inPlace = source;
        ApplyColorKey(source.data(), stride, dest.data(), stride, columns, rows);
        ApplyColorKey(inPlace.data(), stride, inPlace.data(), stride, columns, rows);
        for (int j = 0; j < rows; ++j)
          for (int i = 0; i < stride; ++i) {
            const size_t k = static_cast<size_t>(j) * stride + i;
            const DWORD want = i < columns ? KeyedTexel(source[k]) : 0x5A5A5A5A;
            ASSERT_EQ(dest[k], want) << columns << "x" << rows << " stride " << stride << " at " << i << "," << j;
            ASSERT_EQ(inPlace[k], i < columns ? want : source[k]) << columns << "x" << rows << " in place";
          }
      }
    }
    std::vector<DWORD> raster(static_cast<size_t>(columns) * 3);
    for (size_t k = 0; k < raster.size(); ++k) raster[k] = words[(k * 3 + 1) % 8];
    std::vector<DWORD> expected;
    for (DWORD p : raster) expected.push_back(KeyedTexel(p));
    ConvertColorKeyInPlace(raster.data(), columns, 3);
    ASSERT_EQ(raster, expected) << columns << " x 3 converted in place";
  }
}

TEST(TextureFill, WritesTheRawKeyNotTheTransferredValue) {
  FakeTexture texture(8, 4, 0x12345678);
  FillTextureWithKey(&texture, 8, 4);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 8; ++i) ASSERT_EQ(texture.At(i, j), ColorKey);
  EXPECT_EQ(texture.locks, 1);
  EXPECT_EQ(texture.unlocks, 1);
  EXPECT_EQ(texture.lockFlags, 0u);
  FillTextureWithKey(nullptr, 8, 4);
}

TEST(Transfer, MeasuredExtentFollowsTheRuleAndLeavesTheRestOfTheTexture) {
  MemorySurface source(256, 256, ColorKey);
  source.At(0, 0) = TextColor;
  source.At(139, 21) = TextColor;
  source.At(140, 0) = TextColor;  // just outside the extent
  source.At(0, 22) = TextColor;
  FakeTexture texture(256, 256, 0);
  FillTextureWithKey(&texture, 256, 256);

  TransferTextSurface(source.surface, &texture, TextExtent{140, 22});

  for (int j = 0; j < 256; ++j)
    for (int i = 0; i < 256; ++i) {
      DWORD expected = (i < 140 && j < 22) ? KeyedTexel(source.At(i, j)) : ColorKey;
      ASSERT_EQ(texture.At(i, j), expected) << i << "," << j;
    }
  EXPECT_EQ(texture.At(0, 0), 0xFF00FF00u);
  EXPECT_EQ(texture.At(1, 0), 0x00000000u);
  // The whole texture is locked whatever part is written, with no flags.
  EXPECT_EQ(texture.lockedRect.right, 256);
  EXPECT_EQ(texture.lockedRect.bottom, 256);
  EXPECT_EQ(texture.lockFlags, 0u);
  EXPECT_EQ(texture.locks, 2);  // the fill and the transfer, each unlocked
  EXPECT_EQ(texture.unlocks, 2);
}

TEST(Transfer, WholeSurfaceAndExplicitStride) {
  MemorySurface source(4, 3, ColorKey);
  source.At(1, 1) = 0x00000000;
  source.At(3, 2) = TextColor;
  FakeTexture whole(4, 3, 0x77777777);
  TransferTextSurface(source.surface, &whole);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(whole.At(i, j), KeyedTexel(source.At(i, j)));

  // Two columns of each row, reading rows 4 words apart.
  FakeTexture part(4, 3, 0x77777777);
  TransferTextSurface(source.surface, &part, 2, 2, 4);
  EXPECT_EQ(part.At(1, 1), 0xFF000000u);
  EXPECT_EQ(part.At(0, 0), 0u);
  EXPECT_EQ(part.At(2, 0), 0x77777777u);
  EXPECT_EQ(part.At(0, 2), 0x77777777u);
}

TEST(Transfer, EmptyOrNegativeExtentsNullTextureAndFailedLockChangeNothing) {
  MemorySurface source(16, 16, TextColor);
  const TextExtent extents[] = {{0, 0}, {-1, 5}, {5, -1}, {0, 16}, {16, 0}};
  for (const TextExtent& e : extents) {
    FakeTexture texture(16, 16, ColorKey);
    TransferTextSurface(source.surface, &texture, e);
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) ASSERT_EQ(texture.At(i, j), ColorKey) << e.cx << "x" << e.cy;
  }
  FakeTexture refusing(16, 16, ColorKey);
  refusing.failLock = true;
  TransferTextSurface(source.surface, &refusing);
  EXPECT_EQ(refusing.At(0, 0), ColorKey);
  EXPECT_EQ(refusing.unlocks, 0);
  TransferTextSurface(source.surface, nullptr);
}

TEST(Transfer, ExtentLargerThanTheSurfaceIsClippedToIt) {
  MemorySurface source(8, 8, TextColor);
  FakeTexture texture(8, 8, ColorKey);
  TransferTextSurface(source.surface, &texture, TextExtent{500, 300});
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) ASSERT_EQ(texture.At(i, j), 0xFF00FF00u);
  EXPECT_TRUE(texture.GuardsIntact());

  // A stride that would read past the last row stops at the surface's end.
  FakeTexture strided(8, 8, ColorKey);
  TransferTextSurface(source.surface, &strided, 8, 8, 16);
  EXPECT_TRUE(strided.GuardsIntact());
  EXPECT_EQ(strided.At(0, 3), 0xFF00FF00u);  // row 3 reads words 48..55, the surface's last row
  EXPECT_EQ(strided.At(0, 4), ColorKey);     // row 4 would start at word 64: not read, not written
}

TEST(Transfer, TextureRowsFollowTheLockedPitch) {
  MemorySurface source(5, 3, ColorKey);
  for (int j = 0; j < 3; ++j) source.At(j, j) = TextColor;  // a diagonal
  FakeTexture texture(5, 3, 0x77777777, 8);
  TransferTextSurface(source.surface, &texture);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(texture.At(i, j), i == j ? 0xFF00FF00u : 0u) << i << "," << j;
  EXPECT_TRUE(texture.GuardsIntact());  // the row padding is not written
  FillTextureWithKey(&texture, 5, 3);
  EXPECT_EQ(texture.At(4, 2), ColorKey);
  EXPECT_TRUE(texture.GuardsIntact());
}

}  // namespace

}  // namespace tw::test
