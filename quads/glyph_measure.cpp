/*
 * Measures text by adding up the advances of single characters in the font selected into the DC.
 * Both measuring functions walk a null-terminated string, reduce each character's ABC widths
 * through GlyphAdvance and take heights from GlyphLineHeight. Nothing is kept between calls, so
 * the right font must be selected before each one.
 */
#include "quads/glyph_measure.h"

#include <algorithm>

namespace {

ABC CharWidths(HDC dc, WCHAR c) {
  // Zeroed so that a failed query counts as an advance of 0.
  ABC widths = {};
  GetCharABCWidthsW(dc, c, c, &widths);
  return widths;
}

}  // namespace

WORD GlyphAdvance(const ABC& widths, RightBearing rule) {
  int a = widths.abcA < 0 ? -widths.abcA : widths.abcA;
  int c = widths.abcC;
  if (rule == RightBearing::PositiveOnly && c <= 0) c = 0;
  return static_cast<WORD>(a + static_cast<int>(widths.abcB) + c);
}

LONG GlyphLineHeight(HDC dc) {
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  return std::max(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
}

int MeasureGlyphRun(HDC dc, const WCHAR* text, SIZE* extent, RightBearing rule) {
  WORD width = 0;
  for (const WCHAR* p = text; *p != 0; ++p)
    width = static_cast<WORD>(width + GlyphAdvance(CharWidths(dc, *p), rule));
  extent->cx = width;
  extent->cy = GlyphLineHeight(dc);
  return 0;
}

int MeasureGlyphBlock(HDC dc, const WCHAR* text, SIZE* extent, BlockSpacing form) {
  const int glyphGap = form == BlockSpacing::Spaced ? 2 : 0;
  const LONG rowGap = form == BlockSpacing::Spaced ? 4 : 0;
  const LONG lineHeight = GlyphLineHeight(dc);
  LONG height = lineHeight;
  WORD lineWidth = 0;
  LONG widest = 0;
  for (const WCHAR* p = text; *p != 0; ++p) {
    ABC widths = CharWidths(dc, *p);
    if (*p == u'\n') {
      widest = std::max<LONG>(widest, lineWidth);
      lineWidth = 0;
      height += lineHeight + rowGap;
    } else {
      // The gap follows the last character too: advances 10 and 12 make 10 + 2 + 12 + 2 = 26 when
      // spaced.
      lineWidth = static_cast<WORD>(lineWidth + GlyphAdvance(widths, RightBearing::Counted) + glyphGap);
    }
  }
  // The last line has no line feed to close it, so it is compared here.
  widest = std::max<LONG>(widest, lineWidth);
  extent->cx = widest;
  extent->cy = height;
  return 0;
}
