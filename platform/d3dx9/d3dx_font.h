// D3dxFont: ID3DXFont. A GDI font from the font engine (heights by the GDI rule: negative the em
// height, positive the cell height), its glyphs cached in atlas pages (GlyphCache), and DrawText,
// which lays the text out (TextLayout) and draws each glyph as a sprite quad modulated by the
// colour: through the caller's sprite, or else through the font's own sprite in one batch with
// alpha blending. ANSI text is decoded from the ANSI code page; bytes that are not valid text
// draw as U+FFFD.
#pragma once

#include <d3dx9.h>

#include <memory>
#include <string>

#include "d3d9/com_object.h"
#include "d3dx9/draw_text_cache.h"
#include "d3dx9/glyph_cache.h"
#include "runtime/codepage.h"
#include "text/font_request.h"

namespace tw::d3dx {

class Sprite;

class D3dxFont final : public d3d::ComObject<ID3DXFont> {
 public:
  D3dxFont(IDirect3DDevice9* device, const text::FontRequest& request, UINT mipLevels);

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
  HRESULT STDMETHODCALLTYPE GetDescA(D3DXFONT_DESCA* desc) override;
  HRESULT STDMETHODCALLTYPE GetDescW(D3DXFONT_DESCW* desc) override;
  BOOL STDMETHODCALLTYPE GetTextMetricsA(TEXTMETRICA* metrics) override;
  BOOL STDMETHODCALLTYPE GetTextMetricsW(TEXTMETRICW* metrics) override;
  HDC STDMETHODCALLTYPE GetDC() override;
  HRESULT STDMETHODCALLTYPE PreloadCharacters(UINT first, UINT last) override;
  HRESULT STDMETHODCALLTYPE PreloadTextA(LPCSTR text, INT count) override;
  HRESULT STDMETHODCALLTYPE PreloadTextW(LPCWSTR text, INT count) override;
  INT STDMETHODCALLTYPE DrawTextA(ID3DXSprite* sprite, LPCSTR text, INT count, LPRECT rect, DWORD format,
                                  D3DCOLOR color) override;
  INT STDMETHODCALLTYPE DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, LPRECT rect, DWORD format,
                                  D3DCOLOR color) override;
  HRESULT STDMETHODCALLTYPE OnLostDevice() override;
  HRESULT STDMETHODCALLTYPE OnResetDevice() override;

  // The untraced work behind DrawTextA/W.
  INT Draw(ID3DXSprite* sprite, std::u16string_view text, LPRECT rect, DWORD format, D3DCOLOR color);
  const GlyphCache& Cache() const { return cache_; }

 private:
  ~D3dxFont() override;
  // The bodies behind the W and A methods; the A forms decode their text from the ANSI code page.
  HRESULT Preload(const char* name, bool null, std::u16string_view text, INT count);
  INT DrawTextBody(const char* name, ID3DXSprite* sprite, bool null, std::u16string_view text, INT count, LPRECT rect,
                   DWORD format, D3DCOLOR color);
  int Advance(char32_t codePoint);
  // Lays the text out into the glyphs it places (none for DT_CALCRECT, which only measures).
  void LayOut(std::u16string_view text, DWORD format, const RECT& box, LaidOutText& out);

  IDirect3DDevice9* device_;
  text::FontRequest request_;
  UINT mipLevels_;
  std::shared_ptr<text::Font> font_;
  GlyphCache cache_;
  DrawTextCache layouts_;
  codepage::RecentDecodes decodes_;  // DrawTextA's texts, decoded from the ANSI code page
  Sprite* ownSprite_ = nullptr;  // made on the first draw without a sprite
  HDC dc_ = nullptr;
  HFONT gdiFont_ = nullptr;
  HGDIOBJ previousFont_ = nullptr;
};

// D3DXCreateFontA/W share this once the face name is UTF-16.
HRESULT CreateFont(IDirect3DDevice9* device, const text::FontRequest& request, UINT mipLevels, ID3DXFont** font);

}  // namespace tw::d3dx
