/*
 * Renders glyphs on demand and packs them into square atlas textures. Get looks in the map first;
 * on a miss it has Place reserve a spot, adding a page through AddPage if needed, and Write copies
 * the coverage in. That touches level 0 only and marks the page dirty, so Commit has to run before
 * drawing for the smaller mip levels to match.
 */
#include "d3dx9/glyph_cache.h"

#include <d3dx9.h>

#include <algorithm>

namespace tw::d3dx {
namespace {
constexpr int kPageSize = 512;
constexpr int kGap = 1;
}  // namespace

// A level count of 0 asks CreateTexture for the full mip chain.
GlyphCache::GlyphCache(IDirect3DDevice9* device, std::shared_ptr<text::Font> font, UINT mipLevels)
    : device_(device), font_(std::move(font)), mipLevels_(mipLevels == D3DX_DEFAULT ? 0 : mipLevels) {
  D3DCAPS9 caps{};
  // Pages are square, so the smaller limit counts; if the caps can't be read, maxSize_ keeps its
  // default.
  if (SUCCEEDED(device_->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0 && caps.MaxTextureHeight > 0)
    maxSize_ = static_cast<int>(std::min(caps.MaxTextureWidth, caps.MaxTextureHeight));
}

GlyphCache::~GlyphCache() {
  for (AtlasPage& page : pages_)
    if (page.texture) page.texture->Release();
}

// The returned reference survives later calls, since unordered_map does not move its elements when
// it grows. A glyph without ink or room is stored too, with page -1, so its advance still counts
// and placing it is not tried again.
const CachedGlyph& GlyphCache::Get(char32_t codePoint) {
  auto found = glyphs_.find(codePoint);
  if (found != glyphs_.end()) return found->second;
  const text::Glyph& glyph = font_->GlyphFor(codePoint);
  CachedGlyph cached;
  cached.advance = glyph.advance;
  cached.left = glyph.left;
  cached.top = glyph.top;
  int page = -1, x = 0, y = 0;
  if (glyph.width > 0 && glyph.height > 0 && Place(glyph.width, glyph.height, &page, &x, &y)) {
    Write(pages_[page], x, y, glyph);
    pages_[page].dirty = true;
    cached.page = page;
    cached.source = {x, y, x + glyph.width, y + glyph.height};
    ++glyphsRendered_;
  }
  return glyphs_.emplace(codePoint, cached).first->second;
}

// Reserves a spot on the last page only; space left on earlier pages is not revisited. The gap is
// added to the right and below, which keeps linear filtering from picking up a neighbour.
bool GlyphCache::Place(int width, int height, int* pageIndex, int* x, int* y) {
  const int w = width + kGap, h = height + kGap;
  if (pages_.empty() && !AddPage(std::max(w, h))) return false;
  // The second pass tries the page that the first one added.
  for (int attempt = 0; attempt < 2; ++attempt) {
    AtlasPage& page = pages_.back();
    // On a 512 page with shelfX at 490, a glyph 30 wide needs 31: 521 is too far, so it starts a
    // new shelf below the tallest glyph of this one.
    if (page.shelfX + w > page.size) {  // next shelf
      page.shelfY += page.shelfHeight;
      page.shelfX = 0;
      page.shelfHeight = 0;
    }
    if (w <= page.size && page.shelfY + h <= page.size) {
      *pageIndex = static_cast<int>(pages_.size()) - 1;
      *x = page.shelfX;
      *y = page.shelfY;
      page.shelfX += w;
      page.shelfHeight = std::max(page.shelfHeight, h);
      return true;
    }
    if (!AddPage(std::max(w, h))) return false;
  }
  return false;
}

// Doubles the side until the glyph fits, then caps it: 600 gives 1024, or 700 on a device limited
// to 700. A glyph larger than the cap gets no page.
bool GlyphCache::AddPage(int minSize) {
  int size = kPageSize;
  while (size < minSize) size *= 2;
  size = std::min(size, maxSize_);
  if (size < minSize) return false;
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(device_->CreateTexture(size, size, mipLevels_, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                    nullptr)) ||
      !texture)
    return false;
  // A fresh page is transparent white everywhere, so filtering at a glyph's edge blends towards
  // the glyph's own colour, never towards black.
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
    for (int row = 0; row < size; ++row) {
      auto* texels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch);
      std::fill(texels, texels + size, 0x00FFFFFFu);
    }
    texture->UnlockRect(0);
  }
  AtlasPage page;
  page.texture = texture;
  page.size = size;
  page.dirty = true;
  pages_.push_back(page);
  return true;
}

void GlyphCache::Write(const AtlasPage& page, int x, int y, const text::Glyph& glyph) {
  D3DLOCKED_RECT locked{};
  if (FAILED(page.texture->LockRect(0, &locked, nullptr, 0))) return;
  for (int row = 0; row < glyph.height; ++row) {
    // Pitch is in bytes and may exceed the row's texels, so the row is found in bytes before x is
    // added in texels.
    auto* texels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + (y + row) * locked.Pitch) + x;
    const uint8_t* coverage = glyph.coverage.data() + static_cast<size_t>(row) * glyph.width;
    // Coverage 0x80 becomes 0x80FFFFFF.
    for (int col = 0; col < glyph.width; ++col) texels[col] = (static_cast<uint32_t>(coverage[col]) << 24) | 0x00FFFFFFu;
  }
  page.texture->UnlockRect(0);
}

void GlyphCache::Commit() {
  for (AtlasPage& page : pages_)
    if (page.dirty) UpdateMips(page);
}

void GlyphCache::UpdateMips(AtlasPage& page) {
  page.dirty = false;
  const DWORD levels = page.texture->GetLevelCount();
  // Each level is averaged from the one just above it, so they must be built in ascending order.
  for (DWORD level = 1; level < levels; ++level) {
    D3DLOCKED_RECT above{}, below{};
    D3DSURFACE_DESC aboveDesc{}, belowDesc{};
    if (FAILED(page.texture->GetLevelDesc(level - 1, &aboveDesc)) ||
        FAILED(page.texture->GetLevelDesc(level, &belowDesc)))
      return;
    if (FAILED(page.texture->LockRect(level - 1, &above, nullptr, D3DLOCK_READONLY))) return;
    if (FAILED(page.texture->LockRect(level, &below, nullptr, 0))) {
      page.texture->UnlockRect(level - 1);
      return;
    }
    for (UINT y = 0; y < belowDesc.Height; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(below.pBits) + y * below.Pitch);
      for (UINT x = 0; x < belowDesc.Width; ++x) {
        uint32_t sum[4] = {0, 0, 0, 0};
        for (UINT dy = 0; dy < 2; ++dy)
          for (UINT dx = 0; dx < 2; ++dx) {
            // Clamped so that a level one texel wide or high is not read past its edge.
            UINT sx = std::min(2 * x + dx, aboveDesc.Width - 1), sy = std::min(2 * y + dy, aboveDesc.Height - 1);
            uint32_t t = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(above.pBits) + sy * above.Pitch)[sx];
            for (int c = 0; c < 4; ++c) sum[c] += (t >> (8 * c)) & 0xFF;
          }
        uint32_t t = 0;
        // Adding 2 rounds to nearest: alphas 255, 255, 255 and 0 sum to 765 and give 191, while
        // four 255s stay 255, so the colour remains white.
        for (int c = 0; c < 4; ++c) t |= ((sum[c] + 2) / 4) << (8 * c);
        out[x] = t;
      }
    }
    page.texture->UnlockRect(level);
    page.texture->UnlockRect(level - 1);
  }
}

}  // namespace tw::d3dx
