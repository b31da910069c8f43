// GlyphCache: the font object's glyphs, rendered once from the GDI font engine into A8R8G8B8 atlas
// pages (managed textures). A texel is white with the glyph's coverage as alpha, so a sprite that
// modulates by the text colour draws the glyph in that colour. Glyphs are packed in shelves with a
// one-texel gap; a full page starts a new one. With more than one mip level the lower levels are
// box-filtered from level 0 before the pages are drawn (Commit).
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "text/font_source.h"

namespace tw::d3dx {

struct CachedGlyph {
  int page = -1;          // -1: nothing to draw (no ink, or no room for it)
  RECT source{};          // texels of the glyph in its page
  int left = 0, top = 0;  // bitmap offset from the pen position and the line's cell top
  int advance = 0;
};

class GlyphCache {
 public:
  // `mipLevels` as D3DXCreateFont takes it: 0 or D3DX_DEFAULT for a full chain.
  GlyphCache(IDirect3DDevice9* device, std::shared_ptr<text::Font> font, UINT mipLevels);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The glyph, rendered into a page the first time it is asked for.
  const CachedGlyph& Get(char32_t codePoint);
  IDirect3DTexture9* Page(int index) const { return pages_[index].texture; }
  // Brings the lower mip levels of changed pages up to date.
  void Commit();

  uint64_t GlyphsRendered() const { return glyphsRendered_; }
  size_t PageCount() const { return pages_.size(); }

 private:
  struct AtlasPage {
    IDirect3DTexture9* texture = nullptr;
    int size = 0;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    bool dirty = false;
  };
  bool Place(int width, int height, int* page, int* x, int* y);
  bool AddPage(int minSize);
  void Write(const AtlasPage& page, int x, int y, const text::Glyph& glyph);
  void UpdateMips(AtlasPage& page);

  IDirect3DDevice9* device_;
  std::shared_ptr<text::Font> font_;
  UINT mipLevels_;
  int maxSize_ = 4096;
  std::vector<AtlasPage> pages_;
  std::unordered_map<char32_t, CachedGlyph> glyphs_;
  uint64_t glyphsRendered_ = 0;
};

}  // namespace tw::d3dx
