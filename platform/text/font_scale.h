// FontScale: how a request sizes a TrueType face, by the platform's rules:
//   height > 0 is the cell (win ascent + win descent), height < 0 the em, 0 the default cell;
//   the em is the cell scaled by unitsPerEm / (winAscent + winDescent), rounded to whole pixels;
//   tmAscent and tmDescent are the OS/2 win ascent and descent scaled and rounded;
//   tmInternalLeading = tmHeight - em;
//   tmExternalLeading = max(0, lineGap - ((winAscent + winDescent) - (hheaAscender - hheaDescender)))
//   scaled and rounded;
//   a width > 0 scales the face horizontally so that the average character width is that width.
// Faces without an OS/2 table use the hhea ascender and descender in its place. Sizes are
// limited to an em of kMaxEm pixels, so an absurd height cannot ask for gigabytes of glyphs.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text/font_request.h"

namespace tw::text {

inline constexpr int kMaxEm = 4096;

struct FontScale {
  FontMetrics metrics;     // everything but weight, italic and the synthesis adjustments
  int emX = 0, emY = 0;    // pixels per em, horizontally and vertically
};

// Sizes the face for the request. Does not change the face's active size.
FontScale ScaleFace(FT_Face face, const FontRequest& request);

}  // namespace tw::text
