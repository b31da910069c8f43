/*
 * Measures and draws UTF-16 text into a float coverage buffer, with fontconfig choosing the font
 * files and FreeType rasterizing the glyphs. Draw and Advance resolve the request to a face
 * through FaceFor, then pass each character to Render, which turns to FallbackFor when the face
 * lacks it. Both lookups go through OpenMatch to OpenFile, whose faces_ map owns the opened faces;
 * byFamily_ and fallback_ only point into it. Lookups are cached, failures included, so font files
 * and substitution rules should be added before the first request.
 */
#include "tools/gallery/freetype_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>

namespace gallery {

struct FreeTypeText::Face {
  FT_Face face = nullptr;
  std::string file;
  // The ascent and descent are in font units, upem to the em, with the descent counted positive
  // below the baseline.
  int upem = 1, winAscent = 0, winDescent = 0, weightClass = 400;
  bool italic = false;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

struct FreeTypeText::GlyphBits {
  // In whole pixels: left runs from the pen to the first column, top from the baseline up to the
  // first row.
  int left = 0, top = 0, width = 0, rows = 0, advance = 0;
  // Row by row without padding, one byte per pixel from 0 to 255 in every mode.
  std::vector<uint8_t> coverage;
};

namespace {

char32_t NextChar(const std::u16string& s, size_t* i) {
  char32_t c = s[(*i)++];
  // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner is
  // returned as it stands, and the index still moves on by one.
  if (c >= 0xD800 && c < 0xDC00 && *i < s.size() && s[*i] >= 0xDC00 && s[*i] < 0xE000)
    c = 0x10000 + ((c - 0xD800) << 10) + (s[(*i)++] - 0xDC00);
  return c;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// Hinting is chosen to match the mode RenderModeOf rasterizes with. FT_LOAD_NO_BITMAP keeps to
// outlines, which Render needs for its made-up bold and slant.
FT_Int32 LoadFlags(RenderMode mode) {
  switch (mode) {
    case RenderMode::Mono: return FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;
    case RenderMode::Light: return FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;
    case RenderMode::Normal: break;
  }
  return FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;
}

FT_Render_Mode RenderModeOf(RenderMode mode) {
  switch (mode) {
    case RenderMode::Mono: return FT_RENDER_MODE_MONO;
    case RenderMode::Light: return FT_RENDER_MODE_LIGHT;
    case RenderMode::Normal: break;
  }
  return FT_RENDER_MODE_NORMAL;
}

}  // namespace

const char* ModeName(RenderMode mode) {
  switch (mode) {
    case RenderMode::Mono: return "1-bit";
    case RenderMode::Light: return "antialiased, light hinting";
    case RenderMode::Normal: break;
  }
  return "antialiased";
}

FreeTypeText::FreeTypeText() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) library_ = library;
  // A configuration of its own (the system's), destroyed with it.
  config_ = FcInitLoadConfigAndFonts();
}

FreeTypeText::~FreeTypeText() {
  // The faces must go first: FT_Done_FreeType frees those still open, and ~Face would then release
  // them a second time.
  faces_.clear();
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
  if (config_) FcConfigDestroy(static_cast<FcConfig*>(config_));
}

void FreeTypeText::AddFontFile(const std::string& path) {
  if (config_) FcConfigAppFontAddFile(static_cast<FcConfig*>(config_), reinterpret_cast<const FcChar8*>(path.c_str()));
}

bool FreeTypeText::LoadSubstitutions(const std::string& file, const std::string& fallback) {
  if (!config_ || !FcConfigParseAndLoad(static_cast<FcConfig*>(config_), reinterpret_cast<const FcChar8*>(file.c_str()), FcFalse))
    return false;
  fallbackFamily_ = fallback;
  // Cached fallbacks were picked with the previous family, so they are looked up afresh.
  fallback_.clear();
  return true;
}

FreeTypeText::Face* FreeTypeText::OpenFile(const std::string& file, int index) {
  const std::string key = file + "#" + std::to_string(index);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second.get();
  auto face = std::make_unique<Face>();
  face->file = file;
  if (!library_ || FT_New_Face(static_cast<FT_Library>(library_), file.c_str(), index, &face->face) != 0) {
    face->face = nullptr;
    // The null entry makes later requests for this file and index return at once instead of trying
    // to open it again.
    faces_[key] = nullptr;
    return nullptr;
  }
  // At least 1, because EmFor and CellOf scale by it and a face without outlines may report 0.
  face->upem = std::max<int>(1, face->face->units_per_EM);
  face->winAscent = face->face->ascender;
  // FreeType's descender is negative below the baseline, hence the sign change.
  face->winDescent = -face->face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face->face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    // The OS/2 Windows metrics replace the ascender and descender unless both are zero, which
    // would leave a cell without height.
    if (os2->usWinAscent + os2->usWinDescent > 0) face->winAscent = os2->usWinAscent, face->winDescent = os2->usWinDescent;
    face->weightClass = os2->usWeightClass;
  }
  face->italic = (face->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  Face* raw = face.get();
  faces_[key] = std::move(face);
  return raw;
}

FreeTypeText::Face* FreeTypeText::FaceFor(const FaceRequest& font) {
  const std::string key = font.family + "|" + std::to_string(font.weight) + "|" + (font.italic ? "i" : "r");
  if (auto it = byFamily_.find(key); it != byFamily_.end()) return it->second;
  Face* found = nullptr;
  FcPattern* pattern = config_ ? FcPatternCreate() : nullptr;
  if (pattern) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.family.c_str()));
    // Fontconfig has its own weight scale, where the OpenType weight 400 is 80.
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(std::clamp(font.weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    found = OpenMatch(pattern);
    FcPatternDestroy(pattern);
  }
  byFamily_[key] = found;
  return found;
}

// The face fontconfig matches to `pattern` (substituted as the platform's mapper does), opened.
FreeTypeText::Face* FreeTypeText::OpenMatch(void* pattern) {
  FcPattern* p = static_cast<FcPattern*>(pattern);
  FcConfigSubstitute(static_cast<FcConfig*>(config_), p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  Face* found = nullptr;
  // FcFontMatch returns the nearest font, not necessarily one of the requested family. The file
  // string belongs to match, so OpenFile has to run before match is destroyed.
  if (FcPattern* match = FcFontMatch(static_cast<FcConfig*>(config_), p, &result)) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      found = OpenFile(reinterpret_cast<const char*>(file), index);
    }
    FcPatternDestroy(match);
  }
  return found;
}

FreeTypeText::Face* FreeTypeText::FallbackFor(char32_t c) {
  if (auto it = fallback_.find(c); it != fallback_.end()) return it->second;
  Face* found = nullptr;
  FcPattern* pattern = config_ ? FcPatternCreate() : nullptr;
  FcCharSet* set = FcCharSetCreate();
  if (pattern && set) {
    FcCharSetAddChar(set, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    if (!fallbackFamily_.empty())
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fallbackFamily_.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ko"));
    found = OpenMatch(pattern);
    // The character set only steers the match, so the font found may still lack the character;
    // such a face is turned down, and the null is cached.
    if (found && FT_Get_Char_Index(found->face, c) == 0) found = nullptr;
  }
  if (set) FcCharSetDestroy(set);
  if (pattern) FcPatternDestroy(pattern);
  fallback_[c] = found;
  return found;
}

// A negative height is the em; a positive one the cell (ascent + descent), as the program asks.
int FreeTypeText::EmFor(Face* face, const FaceRequest& font) {
  // A trace may ask for anything: ems beyond a screen's height are held to one.
  constexpr int kLargestEm = 1024;
  // INT_MIN is handled apart because its negation does not fit an int.
  if (font.height < 0) return std::min(kLargestEm, font.height == INT_MIN ? kLargestEm : -font.height);
  const int cell = font.height == 0 ? 16 : font.height;
  const int units = std::max(1, face->winAscent + face->winDescent);
  // For a cell of 16, 1000 units per em and ascent plus descent of 1250, the em is 16 * 1000 /
  // 1250 = 12.8, rounded to 13. The 1e6 cap keeps the value in range for lround and the cast when
  // the metrics are tiny.
  return std::clamp(static_cast<int>(std::lround(std::min(1e6, double(cell) * face->upem / units))), 1, kLargestEm);
}

FreeTypeText::Cell FreeTypeText::CellOf(const FaceRequest& font) {
  Cell cell;
  Face* face = FaceFor(font);
  if (!face) return cell;
  const double scale = double(EmFor(face, font)) / face->upem;
  cell.ascent = static_cast<int>(std::lround(face->winAscent * scale));
  // The two parts are rounded separately, so the height is exactly the ascent plus the descent in
  // pixels. At em 13 with 1000 units per em, 950 and 300 give 12 and 4, a height of 16.
  cell.height = cell.ascent + static_cast<int>(std::lround(face->winDescent * scale));
  cell.file = face->file;
  return cell;
}

bool FreeTypeText::Render(Face* face, const FaceRequest& font, RenderMode mode, char32_t c, GlyphBits* out) {
  *out = GlyphBits();
  Face* primary = face;
  FT_UInt index = FT_Get_Char_Index(face->face, c);
  if (index == 0) {
    // Without a fallback the index stays 0, and the primary face's missing-glyph shape is drawn.
    if (Face* other = FallbackFor(c)) face = other, index = FT_Get_Char_Index(face->face, c);
  }
  // The fallback face at the primary face's em, so that its glyphs sit on the same line.
  const int em = EmFor(primary, font);
  if (FT_Set_Pixel_Sizes(face->face, 0, em) != 0) return false;
  if (FT_Load_Glyph(face->face, index, LoadFlags(mode)) != 0) return false;
  FT_GlyphSlot slot = face->face->glyph;
  // Bold is imitated only when the face actually drawn, perhaps the fallback, is not bold already;
  // the slant below follows the same rule.
  if (font.weight >= 600 && face->weightClass < 600) FT_GlyphSlot_Embolden(slot);
  if (font.italic && !face->italic) FT_GlyphSlot_Oblique(slot);
  // Read after emboldening, which can widen the advance. It is in 64ths of a pixel, rounded to the
  // nearest: 480 (7.5 pixels) gives 512 >> 6 = 8.
  out->advance = static_cast<int>((slot->advance.x + 32) >> 6);
  // A glyph that cannot be rasterized still counts as rendered, with no pixels, so that its
  // advance moves the pen.
  if (FT_Render_Glyph(slot, RenderModeOf(mode)) != 0) return true;
  const FT_Bitmap& b = slot->bitmap;
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  out->width = static_cast<int>(b.width);
  out->rows = static_cast<int>(b.rows);
  out->coverage.assign(static_cast<size_t>(out->width) * out->rows, 0);
  for (int y = 0; y < out->rows; ++y) {
    const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    for (int x = 0; x < out->width; ++x) {
      // Mono rows hold eight pixels to a byte, leftmost in the high bit: x = 10 is byte 1 shifted
      // right by 5. Bits widen to 0 or 255, so Draw handles all modes alike.
      uint8_t v = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
      out->coverage[static_cast<size_t>(y) * out->width + x] = v;
    }
  }
  return true;
}

int FreeTypeText::Advance(const FaceRequest& font, RenderMode mode, const std::u16string& text) {
  Face* face = FaceFor(font);
  if (!face) return 0;
  int pen = 0;
  GlyphBits bits;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = NextChar(text, &i);
    if (IsControl(c)) continue;
    // Uses the same rendered advances as Draw, so the two agree when extraAdvance is 0.
    if (Render(face, font, mode, c, &bits)) pen += bits.advance;
  }
  return pen;
}

void FreeTypeText::Draw(const FaceRequest& font, RenderMode mode, const std::u16string& text, int x, int y,
                        int extraAdvance, Coverage* out) {
  Face* face = FaceFor(font);
  if (!face) return;
  // The y passed in is the top of the cell: with y = 100 and an ascent of 12 the baseline is 112,
  // and a glyph whose top is 9 starts at row 103.
  const int baseline = y + CellOf(font).ascent;
  int pen = x;
  GlyphBits g;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = NextChar(text, &i);
    if (IsControl(c)) continue;
    if (!Render(face, font, mode, c, &g)) continue;
    for (int gy = 0; gy < g.rows; ++gy) {
      for (int gx = 0; gx < g.width; ++gx) {
        const int px = pen + g.left + gx, py = baseline - g.top + gy;
        // Pixels outside the buffer's rectangle are dropped, so text may start or end beyond it.
        if (px < out->x || py < out->y || px >= out->x + out->width || py >= out->y + out->height) continue;
        float& v = out->values[static_cast<size_t>(py - out->y) * out->width + (px - out->x)];
        // Coverage adds to what the buffer already holds and stops at 1, so overlapping glyphs
        // merge: 0.6 and 0.6 give 1.
        v = std::min(1.f, v + g.coverage[static_cast<size_t>(gy) * g.width + gx] / 255.f);
      }
    }
    pen += g.advance + extraAdvance;
  }
}

}  // namespace gallery
