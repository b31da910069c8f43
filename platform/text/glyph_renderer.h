// RenderGlyph: one glyph of a sized FreeType face as a Glyph: hinted for the mode (full hinting
// for 1-bit, FreeType's normal hinting for 8-bit coverage), synthesised bold (the outline widened
// horizontally by the style's strength, the advance by that strength rounded to whole pixels) and
// italic (the outline sheared about the baseline, the advance unchanged) applied, the bitmap
// trimmed to its ink.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text/font_request.h"

namespace tw::text {

struct GlyphStyle {
  bool mono = false;          // 1-bit: coverage 0 or 255
  int embolden = 0;           // > 0: synthesised bold, the widening in 1/64 pixel
  bool oblique = false;       // synthesised italic
};

// Synthesised bold's strength (1/64 pixel) for a face without the weight asked for: none below
// 600; for bold (700) a whole pixel for each 32 pixels of em (at least one), and in proportion
// to weight - 400 for the others, so heavy (900) is 5/3 of bold and 1000 twice it.
int EmboldenStrength(int emPixels, int weight);
// The pixels synthesised bold adds to each advance.
inline int EmboldenAdvance(int embolden) { return (embolden + 32) / 64; }

// The face's active size is the one rendered. `ascent` places the bitmap in the cell.
Glyph RenderGlyph(FT_Face face, unsigned glyphIndex, const GlyphStyle& style, int ascent);

// The shear of synthesised italic: x += y * kObliqueSlant (about 12 degrees).
inline constexpr double kObliqueSlant = 0.2126;

}  // namespace tw::text
