/*
 * Draws the same lines of text through several GDI and Direct3D techniques behind one Family
 * interface. Make picks the class by name, then Prepare must succeed before Frame is called. The
 * first Prepare creates fonts, textures and buffers, and later calls replace only the lines, the
 * line step and what is computed from them. Each Direct3D family's Frame clears, draws and
 * presents, while the GDI one paints straight into the window. An empty face selects the built-in
 * font of the sweep instead of the caller's.
 */
#include "tools/gallery/families.h"

#include <d3dx9.h>

#include <algorithm>
#include <cstring>

#include "atlasfont/atlas_font.h"
#include "quads/quads.h"
#include "runtime/codepage.h"
#include "textsurface/textsurface.h"

namespace families {
namespace {

// Passed as a positive height to CreateTextFont, so it includes the internal leading, unlike the
// em sizes used for a caller's face.
constexpr int kSweepCell = 16;  // the sweep's GDI cell height
constexpr DWORD kTextColour = 0xFFFFFFFF;

// The minus sign makes emPixels the em height. The quality is a parameter because the colour-key
// path needs hard edges and the window path does not.
HFONT CreateFamilyFont(const FamilyFont& font, DWORD quality) {
  return CreateFontW(-font.emPixels, 0, 0, 0, font.weight, font.italic ? TRUE : FALSE, 0, 0, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, quality, DEFAULT_PITCH | FF_DONTCARE, font.face.c_str());
}

// Keeps the font and brush between frames, but gets the window's DC afresh for each frame and
// gives it back at the end.
class GdiWindow : public Family {
 public:
  GdiWindow(HWND window, const FamilyFont& font) : window_(window), font_(font) {}
  ~GdiWindow() override {
    DeleteObject(hfont_);
    DeleteObject(brush_);
  }
  bool Prepare(const std::vector<std::u16string>& lines, int lineStep) override {
    if (!hfont_)
      hfont_ = font_.face.empty() ? CreateTextFont(kSweepCell) : CreateFamilyFont(font_, ANTIALIASED_QUALITY);
    if (!brush_) brush_ = CreateSolidBrush(RGB(0, 0, 64));
    lines_ = lines;
    lineStep_ = lineStep;
    return hfont_ && brush_;
  }
  void Frame() override {
    HDC dc = GetDC(window_);
    RECT client{};
    GetClientRect(window_, &client);
    // Clears the full client width, but only down to the end of the last line. With 10 lines and a
    // step of 20 that is 200 pixels below kOriginY.
    RECT area = {0, 0, client.right, kOriginY + lineStep_ * int(lines_.size())};
    FillRect(dc, &area, brush_);
    HGDIOBJ old = SelectObject(dc, hfont_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    for (size_t i = 0; i < lines_.size(); ++i)
      TextOutW(dc, kOriginX, kOriginY + lineStep_ * int(i), lines_[i].c_str(), int(lines_[i].size()));
    // The DC's earlier font goes back before the DC is released, so hfont_ is not left selected
    // when the destructor deletes it.
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
  }

 private:
  HWND window_;
  FamilyFont font_;
  HFONT hfont_ = nullptr;
  HBRUSH brush_ = nullptr;
  std::vector<std::u16string> lines_;
  int lineStep_ = kSweepLineStep;
};

// GDI text in the 1024 x 1024 text surface, its measured extent transferred through the colour
// key every frame; then one quad of that extent, or one quad per glyph.
class DibText : public Family {
 public:
  DibText(IDirect3DDevice9* device, const FamilyFont& font, bool perGlyph)
      : device_(device), font_(font), perGlyph_(perGlyph) {}
  ~DibText() override {
    if (texture_) texture_->Release();
    ReleaseQuadBuffers(&vertices_, &indices_);
    ReleaseTextSurface(&surface_);
    DeleteObject(key_);
  }
  bool Prepare(const std::vector<std::u16string>& lines, int lineStep) override {
    // The texture doubles as the mark that the first setup has begun, so later calls skip to the
    // layout below.
    if (!texture_) {
      // The colour key keeps a pixel or drops it: the text is drawn without antialiasing.
      surface_.font = font_.face.empty() ? CreateTextFont(kSweepCell) : CreateFamilyFont(font_, NONANTIALIASED_QUALITY);
      // The managed pool lets the transfer lock the texture each frame; a default-pool texture
      // without dynamic usage could not be locked.
      if (FAILED(device_->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr)))
        return false;
      CreateTextSurface(&surface_, kSize, kSize, true);
      // Kept for the object's lifetime, because every frame refills the text area with the key.
      key_ = CreateSolidBrush(ColorKey);
      // Holds four vertices for each of 4096 quads. The number must stay equal to kMostQuads,
      // which limits the cells written into it.
      if (FAILED(device_->CreateVertexBuffer(4 * sizeof(TexturedVertex) * 4096, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                             TexturedVertexFormat, D3DPOOL_DEFAULT, &vertices_, nullptr)))
        return false;
      // Two triangles per quad for a single batch; Frame reuses these same indices for every
      // batch.
      TriangleIndices triangles[2 * GlyphBatchQuads];
      WriteQuadIndices(triangles, GlyphBatchQuads);
      if (FAILED(device_->CreateIndexBuffer(sizeof triangles, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &indices_, nullptr)))
        return false;
      void* data = nullptr;
      if (FAILED(indices_->Lock(0, 0, &data, 0))) return false;
      std::memcpy(data, triangles, sizeof triangles);
      indices_->Unlock();
    }
    lines_ = lines;
    lineStep_ = lineStep;
    // Cells: each glyph's advance from its ABC widths, rows one line step apart, at most as many
    // as the vertex buffer holds.
    cells_.clear();
    // The height is fixed by the line count, and the width grows to the longest line in the loop
    // below.
    extent_ = {0, LONG(lineStep_ * int(lines_.size()))};
    for (size_t row = 0; row < lines_.size(); ++row) {
      float x = 0;
      // Steps through UTF-16 units, so a surrogate pair takes two cells.
      for (char16_t c : lines_[row]) {
        ABC abc{};
        GetCharABCWidthsW(surface_.dc, c, c, &abc);
        const float advance = GlyphAdvance(abc, RightBearing::Counted);
        // Past the limit no more cells are stored, but x still advances, so the measured width
        // covers the whole line.
        if (cells_.size() < kMostQuads) cells_.push_back({x, float(row * lineStep_), advance});
        x += advance;
      }
      extent_.cx = std::max<LONG>(extent_.cx, LONG(x));
    }
    // The section's pixels are the proof that the surface was made, since CreateTextSurface itself
    // returns nothing.
    return surface_.bits != nullptr;
  }
  void Frame() override {
    RECT area = {0, 0, extent_.cx, extent_.cy};
    // Text is drawn with a transparent background, so without this fill the previous frame's
    // glyphs would remain underneath.
    FillRect(surface_.dc, &area, key_);
    for (size_t i = 0; i < lines_.size(); ++i)
      TextOutW(surface_.dc, 0, lineStep_ * int(i), lines_[i].c_str(), int(lines_[i].size()));
    // Only the measured extent is converted and copied, so the cost follows the size of the text
    // and not the full 1024 x 1024 surface.
    TransferTextSurface(surface_, texture_, extent_);

    IDirect3DDevice9* d = device_;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040, 1.0f, 0);
    d->BeginScene();
    d->SetTexture(0, texture_);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The transfer leaves texels either fully transparent or opaque, so this blend shows the clear
    // colour around the glyphs.
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetFVF(TexturedVertexFormat);
    const float scale = 1.0f / float(kSize - 1);
    const float step = float(lineStep_);
    TexturedVertex* v = nullptr;
    // The glyph form needs one quad per cell and the other form a single quad. Text without
    // characters gives zero cells, and then nothing is locked or drawn.
    const UINT quads = perGlyph_ ? UINT(cells_.size()) : 1;
    // Zero has to be excluded, because a lock size of 0 means the whole buffer to Direct3D.
    // Discarding lets the driver hand out fresh memory instead of waiting for the previous frame's
    // draw.
    if (quads > 0 &&
        SUCCEEDED(vertices_->Lock(0, quads * 4 * sizeof(TexturedVertex), reinterpret_cast<void**>(&v), D3DLOCK_DISCARD))) {
      if (perGlyph_) {
        for (size_t q = 0; q < cells_.size(); ++q) {
          const Cell& c = cells_[q];
          // The same cell offset serves the screen position and the texture position, so the glyph
          // quads laid side by side rebuild the lines as GDI drew them.
          WriteQuad(v + 4 * q, kOriginX + c.x, kOriginY + c.y, kOriginX + c.x + c.width, kOriginY + c.y + step,
                    c.x * scale, c.y * scale, (c.x + c.width) * scale, (c.y + step) * scale);
        }
      } else {
        WriteQuad(v, kOriginX, kOriginY, kOriginX + extent_.cx, kOriginY + extent_.cy, 0, 0, extent_.cx * scale,
                  extent_.cy * scale);
      }
      vertices_->Unlock();
    }
    d->SetStreamSource(0, vertices_, 0, sizeof(TexturedVertex));
    d->SetIndices(indices_);
    // Each batch starts at vertex 4 * first, so the indices can begin at 0 again. If a batch held
    // 10 quads, 25 quads would go out as 10, 10 and 5 from base vertices 0, 40 and 80.
    for (UINT first = 0; first < quads; first += GlyphBatchQuads) {
      const UINT n = std::min(GlyphBatchQuads, quads - first);
      d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, INT(4 * first), 0, 4 * n, 0, 2 * n);
    }
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }

 private:
  // Sets both the surface and the texture, which must agree because the transfer copies texel for
  // texel.
  static constexpr int kSize = 1024;
  static constexpr size_t kMostQuads = 4096;
  struct Cell {
    float x, y, width;
  };
  IDirect3DDevice9* device_;
  FamilyFont font_;
  bool perGlyph_;
  TextSurface surface_;
  HBRUSH key_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
  IDirect3DVertexBuffer9* vertices_ = nullptr;
  IDirect3DIndexBuffer9* indices_ = nullptr;
  std::vector<std::u16string> lines_;
  int lineStep_ = kSweepLineStep;
  std::vector<Cell> cells_;
  SIZE extent_ = {};
};

// The atlas holds printable ASCII only: every other character is left out of the string it draws.
class Atlas : public Family {
 public:
  Atlas(IDirect3DDevice9* device, const FamilyFont& font) : device_(device), font_(font) {}
  ~Atlas() override {
    // The object exists only after a Prepare call, so a family that was made but not prepared has
    // nothing to release.
    if (!atlas_) return;
    atlas_->ReleaseDrawObjects();
    atlas_->ReleaseAtlas();
  }
  bool Prepare(const std::vector<std::u16string>& lines, int lineStep) override {
    if (!atlas_) {
      if (font_.face.empty()) {
        atlas_ = std::make_unique<AtlasFont>("Arial", 12, 0);
      } else {
        // AtlasFont takes points: the em in pixels at the screen's pixels per inch.
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        // A point is 1/72 inch, so 32 pixels at 96 per inch become 24 points. MulDiv rounds to
        // nearest, and the lower bound of 1 keeps tiny sizes from becoming 0.
        const DWORD points = DWORD(std::max(1, MulDiv(font_.emPixels, 72, dpi)));
        // The weight is reduced to bold or not: FW_SEMIBOLD (600) and above is bold, so 500 draws
        // as regular.
        const DWORD flags = (font_.weight >= FW_SEMIBOLD ? AtlasFontFlags::Bold : 0) |
                            (font_.italic ? AtlasFontFlags::Italic : 0);
        const std::string face = tw::codepage::FromUtf16(font_.face);
        atlas_ = std::make_unique<AtlasFont>(face.c_str(), points, flags);
      }
      if (FAILED(atlas_->BuildAtlas(device_)) || FAILED(atlas_->CreateDrawObjects())) return false;
    }
    lines_.clear();
    for (const std::u16string& l : lines) {
      std::string bytes;
      for (char16_t c : l)
        if (c >= 32 && c < 127) bytes += char(c);
      // A line left empty by the filter is still stored, because the index sets the row on which
      // the following lines are drawn.
      lines_.push_back(bytes);
    }
    lineStep_ = lineStep;
    return true;
  }
  void Frame() override {
    IDirect3DDevice9* d = device_;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040, 1.0f, 0);
    d->BeginScene();
    for (size_t i = 0; i < lines_.size(); ++i)
      atlas_->DrawString(kOriginX, float(kOriginY + lineStep_ * int(i)), kTextColour, lines_[i].c_str(), 0);
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }

 private:
  IDirect3DDevice9* device_;
  FamilyFont font_;
  std::unique_ptr<AtlasFont> atlas_;
  std::vector<std::string> lines_;
  int lineStep_ = kSweepLineStep;
};

// One class serves both font object forms. The batched form differs only by its sprite, and
// sprite_ being null or not is what Frame goes by.
class FontObject : public Family {
 public:
  FontObject(IDirect3DDevice9* device, const FamilyFont& font, bool batched)
      : device_(device), font_(font), batched_(batched) {}
  ~FontObject() override {
    if (sprite_) sprite_->Release();
    if (d3dxFont_) d3dxFont_->Release();
  }
  bool Prepare(const std::vector<std::u16string>& lines, int lineStep) override {
    if (!d3dxFont_) {
      const bool own = font_.face.empty();
      // The built-in case asks for Arial at -16 + 2 = -14, an em of 14 pixels, while a caller's
      // face uses emPixels with its own weight and slant.
      const HRESULT made =
          own ? D3DXCreateFontW(device_, -kSweepCell + 2, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"Arial", &d3dxFont_)
              : D3DXCreateFontW(device_, -font_.emPixels, 0, UINT(font_.weight), 1, font_.italic ? TRUE : FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                font_.face.c_str(), &d3dxFont_);
      if (FAILED(made)) return false;
    }
    // Created once and only for the batched form; the other keeps a null sprite.
    if (batched_ && !sprite_ && FAILED(D3DXCreateSprite(device_, &sprite_))) return false;
    lines_ = lines;
    lineStep_ = lineStep;
    return true;
  }
  void Frame() override {
    IDirect3DDevice9* d = device_;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040, 1.0f, 0);
    d->BeginScene();
    // Between Begin and End the sprite collects the glyphs of all lines, and sorting by texture
    // lets those on one texture be drawn together.
    if (sprite_) sprite_->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
    for (size_t i = 0; i < lines_.size(); ++i) {
      // Only left and top matter. With DT_NOCLIP the zero right and bottom do not cut the text
      // off.
      RECT r = {kOriginX, LONG(kOriginY + lineStep_ * int(i)), 0, 0};
      // A null sprite makes the font object use its own for each call. The count -1 means the
      // string is read up to its terminating null.
      d3dxFont_->DrawTextW(sprite_, lines_[i].c_str(), -1, &r, DT_NOCLIP, kTextColour);
    }
    // Ending the sprite sends the collected glyphs to the device, so it has to come before
    // EndScene.
    if (sprite_) sprite_->End();
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }

 private:
  IDirect3DDevice9* device_;
  FamilyFont font_;
  bool batched_;
  ID3DXFont* d3dxFont_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  std::vector<std::u16string> lines_;
  int lineStep_ = kSweepLineStep;
};

}  // namespace

// The list is built on first use and lives until the program ends, so the reference stays valid.
// Its order is the order in which callers such as FamilyEntries list the families, and every name
// in it needs a branch in Make.
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {"gdi-window", "dib-quad", "dib-glyph-quads",
                                                 "atlas",      "fontobj",  "fontobj-sprite"};
  return names;
}

// An unknown name gives a null pointer, which the caller must check. The window is used only by
// the GDI family and the device only by the others.
std::unique_ptr<Family> Make(const std::string& name, HWND window, IDirect3DDevice9* device, const FamilyFont& font) {
  if (name == "gdi-window") return std::make_unique<GdiWindow>(window, font);
  if (name == "dib-quad") return std::make_unique<DibText>(device, font, false);
  if (name == "dib-glyph-quads") return std::make_unique<DibText>(device, font, true);
  if (name == "atlas") return std::make_unique<Atlas>(device, font);
  if (name == "fontobj") return std::make_unique<FontObject>(device, font, false);
  if (name == "fontobj-sprite") return std::make_unique<FontObject>(device, font, true);
  return nullptr;
}

}  // namespace families
