/*
 * Draws and measures text for ID3DXFont by placing textured glyph quads on a sprite. The ANSI and
 * wide entry points meet in shared bodies that work on UTF-16, trace the call and turn exhausted
 * memory into a result code. Draw asks layouts_ for the placed glyphs, which LayOut produces with
 * glyphs from cache_, commits the cache, and only then hands the quads to a sprite. The font's own
 * sprite and its GDI device context are made on first use and given up in the destructor. The
 * creation functions at the end gather their arguments into a FontRequest and share one body too.
 */
#include "d3dx9/d3dx_font.h"

#include <algorithm>
#include <cstring>

#include "d3dx9/sprite.h"
#include "d3dx9/trace_format.h"
#include "text/text_layout.h"
#include "text/text_metrics.h"
#include "text/utf.h"
#include "runtime/allocation.h"
#include "runtime/codepage.h"
#include "runtime/faults.h"
#include "runtime/trace.h"

const IID IID_ID3DXFont = {0xd79dbb70, 0x5f21, 0x4d36, {0xbb, 0xc2, 0xff, 0x52, 0x5c, 0x21, 0x3c, 0xdc}};

namespace tw::d3dx {
namespace {

// Line feeds, carriage returns and other C0 controls take no room and draw nothing.
bool IsControl(char32_t c) { return c < 0x20 && c != u'\t'; }

const d3d::ComClass kFontClass("ID3DXFont", {&IID_ID3DXFont});

// The D3DX font object's DrawText conventions (see text::LayoutConventions).
constexpr text::LayoutConventions kDrawTextConventions{
    .mnemonicPrefixes = false,
    .expandTabs = false,
    .externalLeading = false,
    .lineAfterFinalLineFeed = false,
    .splitLongWords = true,
    .trimUnbrokenLines = true,
    .verticalAlignNeedsSingleLine = false,
    .rightBeforeCenter = true,
    .calcRectAtText = true,
};

// Text as the trace quotes it (UTF-8), the same for the A and W forms.
std::string Quoted(std::u16string_view text) {
  // An empty view may hold a null pointer, so an empty literal stands in for it.
  return trace::Wide(text.empty() ? u"" : text.data(), static_cast<int>(text.size()));
}

// A negative count means the text runs to its terminator; otherwise the count is the length in
// UTF-16 units. Null gives an empty view, which is why callers pass on separately whether the
// pointer was null.
std::u16string_view Counted(LPCWSTR text, INT count) {
  if (!text) return {};
  size_t length = 0;
  if (count < 0)
    while (text[length]) ++length;
  else
    length = static_cast<size_t>(count);
  return {text, length};
}

// A template because the ANSI and wide records share these fields and differ in FaceName, which
// each caller fills in itself.
template <typename Desc>
void FillDesc(const text::FontRequest& r, UINT mipLevels, Desc* out) {
  out->Height = r.height;
  out->Width = static_cast<UINT>(r.width);
  out->Weight = static_cast<UINT>(r.weight);
  out->MipLevels = mipLevels;
  out->Italic = r.italic ? TRUE : FALSE;
  out->CharSet = static_cast<BYTE>(r.charSet);
  out->OutputPrecision = static_cast<BYTE>(r.outPrecision);
  out->Quality = static_cast<BYTE>(r.quality);
  out->PitchAndFamily = static_cast<BYTE>(r.pitchAndFamily);
}

}  // namespace

// cache_ is built from font_, so font_ has to be declared before it in the class: members are
// initialised in declaration order, whatever this list says.
D3dxFont::D3dxFont(IDirect3DDevice9* device, const text::FontRequest& request, UINT mipLevels)
    : ComObject(kFontClass, device),
      device_(device),
      request_(request),
      mipLevels_(mipLevels),
      font_(text::FontSource::Instance().Realize(request)),
      cache_(device, font_, mipLevels) {}

D3dxFont::~D3dxFont() {
  if (dc_) {
    // GDI wants a font out of every device context before it is deleted, so the earlier font goes
    // back in first.
    SelectObject(dc_, previousFont_);
    DeleteObject(gdiFont_);
    DeleteDC(dc_);
  }
  if (ownSprite_) static_cast<ID3DXSprite*>(ownSprite_)->Release();
  // The cache's textures go before the device reference, which the COM base lets go last.
}

HRESULT D3dxFont::GetDevice(IDirect3DDevice9** device) {
  trace::Call call("ID3DXFont::GetDevice");
  if (!device) return call.Result(D3DERR_INVALIDCALL);
  // The caller receives a reference of its own and has to release it, as COM expects.
  device_->AddRef();
  *device = device_;
  return call.Result(S_OK);
}

HRESULT D3dxFont::GetDescA(D3DXFONT_DESCA* desc) {
  trace::Call call("ID3DXFont::GetDescA");
  if (!desc) return call.Result(D3DERR_INVALIDCALL);
  FillDesc(request_, mipLevels_, desc);
  std::string face = codepage::FromUtf16(request_.face);
  // The array is cleared and at most its size less one is copied, so a long face name is cut short
  // and still ends in a zero.
  std::memset(desc->FaceName, 0, sizeof desc->FaceName);
  std::memcpy(desc->FaceName, face.data(), std::min(face.size(), sizeof desc->FaceName - 1));
  return call.Result(S_OK);
}

HRESULT D3dxFont::GetDescW(D3DXFONT_DESCW* desc) {
  trace::Call call("ID3DXFont::GetDescW");
  if (!desc) return call.Result(D3DERR_INVALIDCALL);
  FillDesc(request_, mipLevels_, desc);
  std::memset(desc->FaceName, 0, sizeof desc->FaceName);
  // The limit is in characters, not bytes: LF_FACESIZE is 32, so at most 31 units are copied and
  // the cleared last one ends the name.
  std::copy_n(request_.face.data(), std::min<size_t>(request_.face.size(), LF_FACESIZE - 1), desc->FaceName);
  return call.Result(S_OK);
}

BOOL D3dxFont::GetTextMetricsA(TEXTMETRICA* metrics) {
  trace::Call call("ID3DXFont::GetTextMetricsA");
  if (!metrics) return call.Result(FALSE);
  // The general fill must come first, because the character range and the default and break
  // characters are replaced afterwards.
  text::FillTextMetrics(font_->Metrics(), metrics);
  // The ANSI record holds single bytes: the range of a single-byte code page.
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0xFF;
  metrics->tmDefaultChar = '?';
  metrics->tmBreakChar = ' ';
  return call.Result(TRUE);
}

BOOL D3dxFont::GetTextMetricsW(TEXTMETRICW* metrics) {
  trace::Call call("ID3DXFont::GetTextMetricsW");
  if (!metrics) return call.Result(FALSE);
  text::FillTextMetrics(font_->Metrics(), metrics);
  return call.Result(TRUE);
}

HDC D3dxFont::GetDC() {
  trace::Call call("ID3DXFont::GetDC");
  // A memory DC with the same GDI font selected, owned by the font object.
  if (!dc_) {
    // Built once and then returned by each later call. If no device context can be created, dc_
    // stays null, the caller gets null, and the next call tries again.
    const text::FontRequest& r = request_;
    dc_ = CreateCompatibleDC(nullptr);
    if (dc_) {
      std::u16string face = r.face;
      gdiFont_ = CreateFontW(r.height, r.width, 0, 0, r.weight, r.italic, 0, 0, r.charSet, r.outPrecision, 0,
                             r.quality, r.pitchAndFamily, face.c_str());
      // The font that was selected before is remembered for the destructor, which has to restore
      // it.
      if (gdiFont_) previousFont_ = SelectObject(dc_, gdiFont_);
    }
  }
  return call.Result(dc_);
}

HRESULT D3dxFont::PreloadCharacters(UINT first, UINT last) {
  trace::Call call("ID3DXFont::PreloadCharacters");
  call.Arg(static_cast<int64_t>(first)).Arg(static_cast<int64_t>(last));
  // A reversed range is an empty request and succeeds without touching the cache.
  if (last < first) return call.Result(S_OK);
  return allocation::OrOutOfMemory(call, HRESULT(E_OUTOFMEMORY), [&] {
    // Only valid code points; a range past the last one stops there.
    for (UINT c = first; c <= last && c <= 0x10FFFF; ++c) {
      // Called for its effect alone: it brings the glyph into the cache. The single Commit after
      // the loop then serves the whole range.
      if (!IsControl(c)) cache_.Get(c);
      if (c == 0x10FFFF) break;
    }
    cache_.Commit();
    return call.Result(HRESULT(S_OK));
  });
}

HRESULT D3dxFont::PreloadTextA(LPCSTR text, INT count) {
  // Decoding allocates before Preload has opened its traced call and its own guard, so this outer
  // guard covers that step under the same name.
  return allocation::OrOutOfMemory("ID3DXFont::PreloadTextA", HRESULT(E_OUTOFMEMORY), [&] {
    const std::u16string wide = text ? codepage::ToUtf16(text, count) : std::u16string();
    return Preload("ID3DXFont::PreloadTextA", !text, wide, count);
  });
}

HRESULT D3dxFont::PreloadTextW(LPCWSTR text, INT count) {
  return Preload("ID3DXFont::PreloadTextW", !text, Counted(text, count), count);
}

// The null flag tells a missing string from an empty one, which look alike as views: the first
// fails with D3DERR_INVALIDCALL, the second succeeds.
HRESULT D3dxFont::Preload(const char* name, bool null, std::u16string_view text, INT count) {
  trace::Call call(name);
  call.Arg(Quoted(text)).Arg(static_cast<int64_t>(count));
  if (null) return call.Result(D3DERR_INVALIDCALL);
  return allocation::OrOutOfMemory(call, HRESULT(E_OUTOFMEMORY), [&] {
    for (size_t i = 0; i < text.size();) {
      // Moves i past the code point it returns, one unit or a surrogate pair, which is why the
      // loop has no increment.
      char32_t c = tw::text::NextCodePoint(text, i);
      if (!IsControl(c)) cache_.Get(c);
    }
    cache_.Commit();
    return call.Result(HRESULT(S_OK));
  });
}

INT D3dxFont::DrawTextA(ID3DXSprite* sprite, LPCSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color) {
  // Guards the decoding, which runs before DrawTextBody has its own guard; failure here returns 0,
  // as when no text is drawn. The count passed on is the caller's byte count and is only traced.
  return allocation::OrOutOfMemory("ID3DXFont::DrawTextA", INT(0), [&] {
    const std::u16string wide = text ? decodes_.ToUtf16(text, count) : std::u16string();
    return DrawTextBody("ID3DXFont::DrawTextA", sprite, !text, wide, count, rect, format, color);
  });
}

INT D3dxFont::DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color) {
  return DrawTextBody("ID3DXFont::DrawTextW", sprite, !text, Counted(text, count), count, rect, format, color);
}

INT D3dxFont::DrawTextBody(const char* name, ID3DXSprite* sprite, bool null, std::u16string_view text, INT count,
                           LPRECT rect, DWORD format, D3DCOLOR color) {
  trace::Call call(name);
  // Quoting the text and formatting the arguments is work for each draw, so it is skipped when
  // nothing is being traced.
  if (call.Writes())
    call.Arg(static_cast<const void*>(sprite)).Arg(null ? std::string("NULL") : Quoted(text))
        .Arg(static_cast<int64_t>(count)).Arg(RectArg(rect)).Arg(HexArg(format)).Arg(HexArg(color));
  if (null) return call.Result(0);
  return allocation::OrOutOfMemory(call, INT(0), [&] {
    INT height = Draw(sprite, text, rect, format, color);
    if (format & DT_CALCRECT && rect) call.Out(RectArg(rect));
    // Which font object drew: the trace then says, for each line, the face, size and style.
    if (call.Writes()) call.Out("font=" + trace::Name(static_cast<ID3DXFont*>(this)));
    return call.Result(height);
  });
}

// Serves the layout as its width callback. Because it goes through cache_.Get, merely measuring
// text already brings its glyphs into the cache.
int D3dxFont::Advance(char32_t codePoint) {
  if (IsControl(codePoint)) return 0;
  return cache_.Get(codePoint).advance;
}

// Fills one entry for layouts_: the line flag and height in every case, then either the measured
// rectangle or the placed glyphs. Colour and sprite play no part, so one result can serve draws
// that differ only in those.
void D3dxFont::LayOut(std::u16string_view text, DWORD format, const RECT& box, LaidOutText& out) {
  const tw::text::FontMetrics& metrics = font_->Metrics();
  const tw::text::TextLayout layout(text, format, box,
                                {metrics.height, metrics.externalLeading, metrics.aveCharWidth,
                                 [this](char32_t c) { return Advance(c); }},
                                kDrawTextConventions);
  out.hasLines = !layout.Lines().empty();
  out.height = layout.DrawnHeight();
  // A measuring call places no glyphs; Draw copies the rectangle out and stops.
  if (format & DT_CALCRECT) {
    out.measured = layout.Measured();
    return;
  }
  const bool clip = !(format & DT_NOCLIP);
  for (const tw::text::TextLayout::Line& line : layout.Lines()) {
    if (!layout.Shows(line)) continue;
    int pen = line.x;
    for (size_t i = 0; i < line.text.size();) {
      char32_t c = tw::text::NextCodePoint(line.text, i);
      if (IsControl(c)) continue;
      const CachedGlyph& glyph = cache_.Get(c);
      // A negative page marks a glyph with nothing to draw; it still moves the pen below.
      if (glyph.page >= 0) {
        RECT source = glyph.source;
        int x = pen + glyph.left, y = line.y + glyph.top;
        if (clip) {
          // Cut the quad to the rectangle, texel for pixel.
          int l = std::max<int>(x, box.left), t = std::max<int>(y, box.top);
          // For example, a glyph 12 wide at x = 7 with source columns 40 to 52, against a box
          // starting at 10, gives l = 10 and r = 19: columns 43 to 52 are drawn at x = 10.
          int r = std::min<int>(x + (source.right - source.left), box.right);
          int b = std::min<int>(y + (source.bottom - source.top), box.bottom);
          // Nothing of the quad is left, but the pen must still advance or the following glyphs
          // would shift.
          if (l >= r || t >= b) {
            pen += glyph.advance;
            continue;
          }
          // Needs the uncut x and y, so these are updated only afterwards. The new rectangle is
          // complete before it is assigned, so each source.left on the right is still the old one.
          source = {source.left + (l - x), source.top + (t - y), source.left + (r - x), source.top + (b - y)};
          x = l;
          y = t;
        }
        out.glyphs.push_back({glyph.page, source, x, y});
      }
      pen += glyph.advance;
    }
  }
}

INT D3dxFont::Draw(ID3DXSprite* sprite, std::u16string_view text, LPRECT rect, DWORD format, D3DCOLOR color) {
  // A missing rectangle places the text at the origin, unclipped.
  RECT box = rect ? *rect : RECT{0, 0, 0, 0};
  // With an empty box, clipping would remove every glyph, and DT_CALCRECT would have no rectangle
  // to write to, so the first is turned off and the second dropped.
  if (!rect) format = (format | DT_NOCLIP) & ~static_cast<DWORD>(DT_CALCRECT);
  // LayOut runs through the callback when layouts_ needs the entry filled. The result is a
  // reference into that cache, so it must not be relied on once another text may have been laid
  // out.
  const LaidOutText& laidOut =
      layouts_.Get(text, format, box, [&](LaidOutText& out) { LayOut(text, format, box, out); });
  // Glyphs rendered by the layout reach the lower mip levels before they are drawn.
  cache_.Commit();
  if (format & DT_CALCRECT) {
    *rect = laidOut.measured;
    // Leaves before any sprite is touched, as a measuring call draws nothing.
    return laidOut.height;
  }
  // Also spares an empty text the making of a sprite and the start of a batch.
  if (!laidOut.hasLines) return 0;

  // The caller's sprite, when it is this platform's, takes the glyphs untraced, as its Draw would.
  Sprite* target = dynamic_cast<Sprite*>(sprite);
  // Three cases follow: no sprite, where the font's own is used; a sprite of this platform, where
  // target is set; and a foreign one, where the cast gave null and only the public Draw is
  // available.
  if (!sprite) {
    // Kept for later draws once made; the destructor releases it.
    if (!ownSprite_) ownSprite_ = new Sprite(device_);
    // The pages outlive the batch, which ends in this call: no reference a glyph.
    if (FAILED(ownSprite_->BeginBatch(
            D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE | D3DXSPRITE_DO_NOT_ADDREF_TEXTURE, true)))
      return 0;
    target = ownSprite_;
  }
  // The font's own batch ends however the drawing ends (memory that runs out ends it early).
  struct BatchEnd {
    Sprite* sprite;
    ~BatchEnd() {
      // Null when the caller passed a sprite, whose batch is the caller's to end.
      if (sprite) sprite->EndBatch();
    }
  } batchEnd{sprite ? nullptr : ownSprite_};
  const std::vector<PlacedGlyph>& glyphs = laidOut.glyphs;
  if (!sprite) {  // the own batch takes each run of glyphs of one page at once
    // last carries over from run to run, so the glyph order is kept: pages 0, 0, 1, 0 become the
    // runs 0-1, 2 and 3, and page 0 is queued twice.
    for (size_t first = 0, last = 0; first < glyphs.size(); first = last) {
      while (last < glyphs.size() && glyphs[last].page == glyphs[first].page) ++last;
      target->QueueGlyphs(cache_.Page(glyphs[first].page), std::span(glyphs).subspan(first, last - first), color);
    }
    return laidOut.height;
  }
  if (target) {
    for (const PlacedGlyph& glyph : glyphs) {
      // The layout works in whole pixels, so the position is the glyph's corner without any
      // offset, at depth 0.
      D3DXVECTOR3 position(static_cast<float>(glyph.x), static_cast<float>(glyph.y), 0.0f);
      target->QueueOrFail(cache_.Page(glyph.page), &glyph.source, nullptr, &position, color);
    }
    return laidOut.height;
  }
  // A sprite of the program's own runs its code in each Draw, which may draw text with this font
  // and so lay out others in the cache's place: the glyphs are drawn from a copy of their own.
  const std::vector<PlacedGlyph> copy = glyphs;
  // Read before the loop for the same reason as the copy: laidOut may describe another text once
  // foreign code has run.
  const INT height = laidOut.height;
  for (const PlacedGlyph& glyph : copy) {
    D3DXVECTOR3 position(static_cast<float>(glyph.x), static_cast<float>(glyph.y), 0.0f);
    sprite->Draw(cache_.Page(glyph.page), &glyph.source, nullptr, &position, color);
  }
  return height;
}

// Only the font's own sprite is told, and it exists only after a draw without a caller's sprite;
// until then the call just succeeds.
HRESULT D3dxFont::OnLostDevice() {
  trace::Call call("ID3DXFont::OnLostDevice");
  if (ownSprite_) ownSprite_->OnLostDevice();
  return call.Result(S_OK);
}

// The counterpart of OnLostDevice, passed to the same sprite under the same condition.
HRESULT D3dxFont::OnResetDevice() {
  trace::Call call("ID3DXFont::OnResetDevice");
  if (ownSprite_) ownSprite_->OnResetDevice();
  return call.Result(S_OK);
}

// Memory that runs out during construction leaves *font as the caller set it, because the
// assignment comes last.
HRESULT CreateFont(IDirect3DDevice9* device, const text::FontRequest& request, UINT mipLevels, ID3DXFont** font) {
  *font = new D3dxFont(device, request, mipLevels);
  return S_OK;
}

}  // namespace tw::d3dx

namespace {

// Gathers the loose arguments into the signed fields of a FontRequest; any non-zero italic counts
// as true.
tw::text::FontRequest Request(INT height, UINT width, UINT weight, BOOL italic, DWORD charSet, DWORD outputPrecision,
                             DWORD quality, DWORD pitchAndFamily, std::u16string face) {
  tw::text::FontRequest r;
  r.height = height;
  r.width = static_cast<int>(width);
  r.weight = static_cast<int>(weight);
  r.italic = italic != FALSE;
  r.charSet = static_cast<int>(charSet);
  r.outPrecision = static_cast<int>(outputPrecision);
  r.quality = static_cast<int>(quality);
  r.pitchAndFamily = static_cast<int>(pitchAndFamily);
  r.face = std::move(face);
  return r;
}

// The body behind D3DXCreateFontW and D3DXCreateFontA (whose face name is decoded first); each
// fails under its own fault name.
HRESULT CreateFontBody(const char* name, IDirect3DDevice9* device, INT height, UINT width, UINT weight,
                       UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                       DWORD pitchAndFamily, const char16_t* face, ID3DXFont** font) {
  tw::trace::Call call(name);
  // Recorded before the checks, so a rejected call shows its arguments in the trace as well.
  call.Arg(static_cast<const void*>(device)).Arg(static_cast<int64_t>(height)).Arg(static_cast<int64_t>(width))
      .Arg(static_cast<int64_t>(weight)).Arg(static_cast<int64_t>(mipLevels)).Arg(static_cast<int64_t>(italic))
      .Arg(static_cast<int64_t>(charSet)).Arg(static_cast<int64_t>(outputPrecision))
      .Arg(static_cast<int64_t>(quality)).Arg(static_cast<int64_t>(pitchAndFamily)).Arg(tw::trace::Wide(face));
  if (!device || !font) return call.Result(D3DERR_INVALIDCALL);
  *font = nullptr;
  // *font is null by now, so a failure from here on hands back null, and the trace at the end can
  // read *font whatever the outcome.
  if (tw::faults::ShouldFail(name)) return call.Result(E_OUTOFMEMORY);
  HRESULT hr = tw::allocation::OrOutOfMemory(call, HRESULT(E_OUTOFMEMORY), [&] {
    return tw::d3dx::CreateFont(device,
                                Request(height, width, weight, italic, charSet, outputPrecision, quality,
                                        pitchAndFamily, face ? std::u16string(face) : std::u16string()),
                                mipLevels, font);
  });
  call.Result(hr);
  call.Out(tw::trace::Name(*font));
  return hr;
}

}  // namespace

HRESULT WINAPI D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels,
                               BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                               DWORD pitchAndFamily, LPCSTR faceName, ID3DXFont** font) {
  return tw::allocation::OrOutOfMemory("D3DXCreateFontA", HRESULT(E_OUTOFMEMORY), [&] {
    // A length of -1 asks for the text up to its terminator. The decoded string has to outlive the
    // call below, which receives only a pointer into it.
    const std::u16string face = faceName ? tw::codepage::ToUtf16(faceName, -1) : std::u16string();
    // A null name is passed on as null, not as an empty string, so the trace receives what the
    // program gave; the request's face is empty either way.
    return CreateFontBody("D3DXCreateFontA", device, height, width, weight, mipLevels, italic, charSet, outputPrecision,
                          quality, pitchAndFamily, faceName ? face.c_str() : nullptr, font);
  });
}

HRESULT WINAPI D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels,
                               BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                               DWORD pitchAndFamily, LPCWSTR faceName, ID3DXFont** font) {
  // The name is already UTF-16, so there is no decoding to guard and the arguments go straight to
  // the shared body.
  return CreateFontBody("D3DXCreateFontW", device, height, width, weight, mipLevels, italic, charSet, outputPrecision,
                        quality, pitchAndFamily, faceName, font);
}
