#include "gdi/text_painter.h"

#include "gdi/color.h"
#include "gdi/dc.h"
#include "gdi/logical_font.h"

namespace tw::gdi {

TextPainter::TextPainter(Dc& dc) : dc_(dc), font_(dc.Current().font->Realized()) {}

const text::FontMetrics& TextPainter::Metrics() const { return font_.Metrics(); }

int TextPainter::Width(std::u16string_view text, const INT* dx) {
  int width = 0;
  ForEachCodePoint(text, [&](char32_t c, size_t at) {
    width += dx ? dx[at] : font_.GlyphFor(c).advance;
  });
  return width;
}

void TextPainter::Output(int x, int y, UINT options, const RECT* rect, std::u16string_view text,
                         const INT* dx) {
  Dc::State& state = dc_.Current();
  Surface surface = dc_.Target();
  if (!surface.Valid()) return;
  const text::FontMetrics& m = Metrics();
  const UINT align = state.textAlign;
  const bool updateCp = (align & TA_UPDATECP) != 0;
  if (updateCp) x = state.position.x, y = state.position.y;

  int width = Width(text, dx);
  int left = x;
  switch (align & (TA_LEFT | TA_RIGHT | TA_CENTER)) {
    case TA_RIGHT: left = x - width; break;
    case TA_CENTER: left = x - width / 2; break;
    default: break;
  }
  int top = y;
  switch (align & (TA_TOP | TA_BOTTOM | TA_BASELINE)) {
    case TA_BOTTOM: top = y - m.height; break;
    case TA_BASELINE: top = y - m.ascent; break;
    default: break;
  }
  if (updateCp) {
    // The current position moves past the text on the side it was aligned from.
    if ((align & (TA_LEFT | TA_RIGHT | TA_CENTER)) == TA_LEFT) state.position.x = x + width;
    if ((align & (TA_LEFT | TA_RIGHT | TA_CENTER)) == TA_RIGHT) state.position.x = x - width;
  }

  const uint32_t bk = PixelFromColorRef(state.bkColor);
  if (rect) {
    PixelRect r{rect->left, rect->top, rect->right, rect->bottom};
    if (options & ETO_OPAQUE) surface.Fill(r, bk);
    if (options & ETO_CLIPPED) surface.IntersectClip(r);
  }
  if (text.empty()) return;
  if (state.bkMode == OPAQUE) surface.Fill({left, top, left + width, top + m.height}, bk);

  const uint32_t color = PixelFromColorRef(state.textColor);
  int pen = left;
  ForEachCodePoint(text, [&](char32_t c, size_t at) {
    const text::Glyph& g = font_.GlyphFor(c);
    if (g.width > 0 && g.height > 0 && g.coverage.size() >= static_cast<size_t>(g.width) * g.height)
      surface.BlendMask(pen + g.left, top + g.top, g.width, g.height, g.coverage.data(), color);
    pen += dx ? dx[at] : g.advance;
  });

  const LogicalFont* font = state.font;
  if (font->Request().underline) {
    int lineTop = top + m.ascent + m.underlineOffset;
    surface.Fill({left, lineTop, left + width, lineTop + m.underlineThickness}, color);
  }
  if (font->Request().strikeOut) {
    int lineTop = top + m.ascent + m.strikeOutOffset;
    surface.Fill({left, lineTop, left + width, lineTop + m.strikeOutThickness}, color);
  }
  Dc::Drawn(surface);
}

}  // namespace tw::gdi
