// RenderGlyph: one glyph of a sized FreeType face as a Glyph: hinted for the mode (full hinting
// for 1-bit, FreeType's normal hinting for 8-bit coverage), synthesised bold (the outline widened
// by whole pixels to the right, the advance by as much) and italic (the outline sheared about the
// baseline, the advance unchanged) applied, the bitmap trimmed to its ink.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text/font_request.h"

namespace tw::text {

struct GlyphStyle {
  bool mono = false;          // 1-bit: coverage 0 or 255
  int emboldenPixels = 0;     // > 0: synthesised bold
  bool oblique = false;       // synthesised italic
};

// The face's active size is the one rendered. `ascent` places the bitmap in the cell.
Glyph RenderGlyph(FT_Face face, unsigned glyphIndex, const GlyphStyle& style, int ascent);

// The shear of synthesised italic: x += y * kObliqueSlant (about 12 degrees).
inline constexpr double kObliqueSlant = 0.2126;

}  // namespace tw::text
