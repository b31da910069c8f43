/*
 * Measures and draws one line of text through a DC. Output settles the text's left and top from
 * the alignment, then works out the rows it may touch, because the surface is requested with that
 * range before any pixel is written. Painting goes back to front: backgrounds, glyphs, then
 * underline and strike-out.
 */
#include "gdi/text_painter.h"

#include <algorithm>

#include "gdi/color.h"
#include "gdi/dc.h"
#include "gdi/logical_font.h"

namespace tw::gdi {

// Glyphs and metrics stay those of the font current at construction, while Output reads underline
// and strike-out from the font current at the call, so a painter belongs to one font selection.
TextPainter::TextPainter(Dc& dc) : dc_(dc), font_(dc.Current().font->Realized()) {}

const text::FontMetrics& TextPainter::Metrics() const { return font_.Metrics(); }

int TextPainter::Width(std::u16string_view text, const INT* dx) {
  int width = 0;
  ForEachCodePoint(text, [&](char32_t c, size_t at) {
    // dx is indexed by code unit, and for a surrogate pair only the first unit's entry is read.
    width += dx ? dx[at] : font_.GlyphFor(c).advance;
  });
  return width;
}

void TextPainter::Output(int x, int y, UINT options, const RECT* rect, std::u16string_view text,
                         const INT* dx) {
  Dc::State& state = dc_.Current();
  const text::FontMetrics& m = Metrics();
  const UINT align = state.textAlign;
  const bool updateCp = (align & TA_UPDATECP) != 0;
  if (updateCp) x = state.position.x, y = state.position.y;

  int width = Width(text, dx);
  int left = x;
  // The whole field is compared, not single bits: TA_CENTER (6) contains the TA_RIGHT bit (2),
  // just as TA_BASELINE (24) contains TA_BOTTOM (8) below.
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
  // The rows the call may write: the opaque rectangle, the cell, the glyphs and the lines in it.
  int reachTop = top, reachBottom = top + m.height;
  if (rect && (options & ETO_OPAQUE)) {
    reachTop = std::min<int>(reachTop, rect->top);
    reachBottom = std::max<int>(reachBottom, rect->bottom);
  }
  // Glyphs can reach above or below the cell, so their own extents widen the range.
  ForEachCodePoint(text, [&](char32_t c, size_t) {
    const text::Glyph& g = font_.GlyphFor(c);
    reachTop = std::min(reachTop, top + g.top);
    reachBottom = std::max(reachBottom, top + g.top + g.height);
  });
  const LogicalFont* font = state.font;
  if (font->Request().underline || font->Request().strikeOut) {
    // Either flag counts both lines, so the range may be larger than what is drawn.
    const int lines[2][2] = {{m.underlineOffset, m.underlineThickness}, {m.strikeOutOffset, m.strikeOutThickness}};
    for (const auto& line : lines) {
      reachTop = std::min(reachTop, top + m.ascent + line[0]);
      reachBottom = std::max(reachBottom, top + m.ascent + line[0] + line[1]);
    }
  }
  Surface surface = dc_.Target(reachTop, reachBottom);
  if (!surface.Valid()) return;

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
    // Glyphs without pixels, or with too little coverage data for their size, are not blended but
    // still move the pen.
    if (g.width > 0 && g.height > 0 && g.coverage.size() >= static_cast<size_t>(g.width) * g.height)
      surface.BlendMask(pen + g.left, top + g.top, g.width, g.height, g.coverage.data(), color);
    // This is the same step Width sums, so the pen ends at left + width, where the background cell
    // and the lines end too.
    pen += dx ? dx[at] : g.advance;
  });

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
