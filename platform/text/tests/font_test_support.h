// Helpers for the font engine tests: requests, the Debian font files the mapping uses, and the
// TrueType tables of a file read straight through FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <memory>
#include <string>

#include "text/font_source.h"

namespace tw::test {

using text::Font;
using text::FontMetrics;
using text::FontRequest;
using text::FontSource;
using text::Glyph;

inline constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline constexpr const char* kUnGungseo = "/usr/share/fonts/truetype/unfonts-core/UnGungseo.ttf";

// Builds the request that Realize passes on. The defaults are weight 400, upright and quality 0,
// so a test names only the fields it varies.
inline FontRequest Request(std::u16string face, int height, int weight = 400, bool italic = false,
                           int quality = 0) {
  FontRequest request;
  request.face = std::move(face);
  request.height = height;
  request.weight = weight;
  request.italic = italic;
  request.quality = quality;
  return request;
}

// The defaults repeat those of Request because every argument is passed on explicitly, so both
// lists have to change together.
inline std::shared_ptr<Font> Realize(std::u16string face, int height, int weight = 400, bool italic = false,
                                     int quality = 0) {
  return FontSource::Instance().Realize(Request(std::move(face), height, weight, italic, quality));
}

// The vertical tables of a font file, as stored.
struct FileMetrics {
  double unitsPerEm = 0, winAscent = 0, winDescent = 0, hheaAscender = 0, hheaDescender = 0, lineGap = 0, capHeight = 0;
};

// Opens its own FreeType library for the call and releases it before returning. A file that cannot
// be opened gives a record of zeros, not an error, so a caller that divides by unitsPerEm has to
// check it first.
inline FileMetrics ReadFileMetrics(const char* path) {
  FileMetrics out;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return out;
  if (FT_New_Face(library, path, 0, &face) == 0) {
    // The tables belong to the face and are null when the font lacks them, so the values are
    // copied out before FT_Done_Face and a missing table leaves its fields at 0.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    out.unitsPerEm = face->units_per_EM;
    if (os2) {
      out.winAscent = os2->usWinAscent;
      out.winDescent = os2->usWinDescent;
      // The cap height entered the OS/2 table with version 2; an older table reads as 0.
      out.capHeight = os2->version >= 2 ? os2->sCapHeight : 0;
    }
    if (hhea) {
      out.hheaAscender = hhea->Ascender;
      // This descent is signed and usually negative, whereas usWinDescent is a positive distance.
      out.hheaDescender = hhea->Descender;
      out.lineGap = hhea->Line_Gap;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return out;
}

}  // namespace tw::test
