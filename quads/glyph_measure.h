// Per-character text measurement of the glyph programs: a character's advance is |A| + B + C of its
// ABC widths (the absolute left bearing), widths are held in 16 bits, and every line is one line
// height tall: max(tmHeight, tmAscent + tmDescent) of the selected font.
#pragma once

#include <windows.h>

// Which right bearings count in an advance.
enum class RightBearing {
  Counted,       // |A| + B + C
  PositiveOnly,  // |A| + B, plus C only when C > 0
};

// Gaps of the multi-line measurement.
enum class BlockSpacing {
  Tight,   // glyph gap 0, row gap 0: one character measures as MeasureGlyphRun
  Spaced,  // glyph gap 2 after every character, row gap 4 after every line
};

// The advance of one character, truncated to 16 bits.
WORD GlyphAdvance(const ABC& widths, RightBearing rule);

// The line height of the font selected into dc.
LONG GlyphLineHeight(HDC dc);

// One row: the sum of the advances of text's characters (16 bits, zero-extended) by one line height.
int MeasureGlyphRun(HDC dc, const WCHAR* text, SIZE* extent, RightBearing rule = RightBearing::Counted);

// Several rows separated by line feeds: the widest row by the number of rows, with the form's gaps.
int MeasureGlyphBlock(HDC dc, const WCHAR* text, SIZE* extent, BlockSpacing form);
