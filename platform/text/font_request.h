// The value types of the GDI font engine: what a program asks for (a LOGFONT's fields), the
// TEXTMETRICW values of the font it gets, and one rendered character.
// Plain data, no Win32 types; the exported font functions convert to and from these.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace tw::text {

// What CreateFontW/A and D3DXCreateFontA are given. Sizes are pixels (logical units of MM_TEXT).
struct FontRequest {
  // > 0: cell height (ascent + descent); < 0: em height (-height px);
  // 0: the default, a cell of kDefaultCellHeight px.
  int height = 0;
  int width = 0;                          // 0 natural; > 0 the average character width asked for
  int escapement = 0, orientation = 0;    // ignored: text is always horizontal
  int weight = 0;                         // 0 (FW_DONTCARE) is 400; 700 bold; 900 heavy
  bool italic = false, underline = false, strikeOut = false;
  int charSet = 0, outPrecision = 0, clipPrecision = 0;
  int quality = 0;                        // see FontQuality; only NONANTIALIASED changes anything
  int pitchAndFamily = 0;                 // low 2 bits pitch, high nibble family (FF_*)
  std::u16string face;                    // as the program gave it: u"궁서", u"Arial", u"2002L"

  bool operator==(const FontRequest&) const = default;
  auto operator<=>(const FontRequest&) const = default;

  static constexpr int kDefaultCellHeight = 16;
  static constexpr int kNonAntialiasedQuality = 3;
};

// The TEXTMETRICW values of a realized font, in pixels, plus the decoration lines.
struct FontMetrics {
  int height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
  int aveCharWidth = 0, maxCharWidth = 0, weight = 0, overhang = 0;
  bool italic = false, underlined = false, struckOut = false;
  char16_t firstChar = 0, lastChar = 0, defaultChar = 0, breakChar = 0;
  uint8_t pitchAndFamily = 0, charSet = 0;  // TMPF_* bits | FF_* family; the character set
  int emHeight = 0;                         // pixels per em actually used
  // Decoration lines: top of the line relative to the baseline, positive downwards
  // (underline below the baseline, strike-out above it), and their thickness (>= 1).
  int underlineOffset = 0, underlineThickness = 1;
  int strikeOutOffset = 0, strikeOutThickness = 1;
};

// One character rendered at one size. Drawn with the pen at (penX, cellTop), where the baseline
// is cellTop + FontMetrics::ascent: coverage[y * width + x] (rows top-down) belongs to pixel
// (penX + left + x, cellTop + top + y); the next character's pen is penX + advance.
struct Glyph {
  int advance = 0;            // pixels the pen moves, = abcA + abcB + abcC
  int abcA = 0;               // left bearing (negative where the ink starts left of the pen)
  unsigned abcB = 0;          // black box width; 1 for a glyph without ink (as GDI reports it)
  int abcC = 0;               // the rest of the advance
  int left = 0, top = 0;      // bitmap placement: from the pen x, and from the cell top
                              // (the baseline less the ascent); either may be negative
  int width = 0, height = 0;  // bitmap size; 0 x 0 for a glyph without ink
  std::vector<uint8_t> coverage;  // width * height, row-major, 0..255; 1-bit glyphs hold 0 or 255
  bool found = false;  // false when no face has the character: then this is the primary face's
                       // missing-glyph shape (.notdef)
  bool fallback = false;  // found in a fallback face: the font's own face lacks the character
};

}  // namespace tw::text
