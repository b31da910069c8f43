/*
 * Draws lines of text into a coverage array with FreeType and HarfBuzz, as a picture to compare
 * other renderings with. For each line, ShapedCoverage assigns a face to every UTF-16 unit, lets
 * ICU split the line into visual runs, and cuts each run into pieces of one face. Each piece is
 * shaped and its glyphs are added to the coverage, while one pen position moves left to right
 * through all the pieces of the line. Opened faces stay in a static cache shared by all calls.
 */
#include "tools/gallery/shaped_reference.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <unicode/ubidi.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "runtime/codepage.h"
#include "text/font_source.h"

namespace gallery {
namespace {

// Faces opened for the reference, by file and index, sized on use.
class Faces {
 public:
  // HarfBuzz fonts hold a reference to their FreeType face, so they go first; the library goes
  // last because closing it also destroys the faces still open in it.
  ~Faces() {
    for (auto& [key, face] : faces_) {
      if (face.font) hb_font_destroy(face.font);
      if (face.face) FT_Done_Face(face.face);
    }
    if (library_) FT_Done_FreeType(library_);
  }
  // The HarfBuzz font over the FreeType face at `em` pixels, or null when the file does not open.
  hb_font_t* At(const std::pair<std::string, int>& key, int em, FT_Face* face) {
    // There is one entry per file and index, not per size: asking for another em resizes the
    // shared face and replaces its HarfBuzz font, so a font returned earlier for that key must no
    // longer be used. A file that failed to open is remembered and not tried again.
    if (!library_ && FT_Init_FreeType(&library_)) return nullptr;
    Opened& o = faces_[key];
    if (!o.face && !o.failed) {
      o.failed = FT_New_Face(library_, key.first.c_str(), key.second, &o.face) != 0;
      if (o.failed) o.face = nullptr;
    }
    if (!o.face) return nullptr;
    if (o.em != em) {
      // The size has to be set before the HarfBuzz font is made, since that font takes its scale
      // from the face's current size.
      FT_Set_Pixel_Sizes(o.face, 0, FT_UInt(em));
      if (o.font) hb_font_destroy(o.font);
      o.font = hb_ft_font_create_referenced(o.face);
      // Hinted, as the platform renders: advances in whole pixels where the hinting makes them so.
      hb_ft_font_set_load_flags(o.font, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL);
      o.em = em;
    }
    *face = o.face;
    return o.font;
  }

 private:
  struct Opened {
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    int em = 0;
    bool failed = false;
  };
  FT_Library library_ = nullptr;
  std::map<std::pair<std::string, int>, Opened> faces_;
};

Faces& OpenFaces() {
  static Faces faces;
  return faces;
}

bool Blank(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000 || c == 0xA0; }

}  // namespace

std::vector<float> ShapedCoverage(const ReferenceText& listed, int width, int height, int x, int y,
                                  std::vector<ShapedCluster>* clusters) {
  std::vector<float> coverage(static_cast<size_t>(width) * height, 0.f);
  tw::text::FontRequest request;
  request.height = listed.height;
  request.weight = listed.weight;
  request.italic = listed.italic;
  request.face = listed.face;
  request.quality = 4;  // ANTIALIASED_QUALITY
  std::shared_ptr<tw::text::Font> font = tw::text::FontSource::Instance().Realize(request);
  if (!font) return coverage;
  // A negative height is the em itself, so -24 gives 24 pixels.
  const int em = listed.height < 0 ? -listed.height : std::max(1, font->Metrics().ascent);
  const int lineStep = font->Metrics().height + listed.lineGap;
  const int ascent = font->Metrics().ascent;
  if (clusters) clusters->clear();

  for (size_t row = 0; row < listed.lines.size(); ++row) {
    const std::u16string line = tw::codepage::Utf8ToUtf16(listed.lines[row]);
    if (line.empty()) continue;
    // Computed from the row number, so an empty line, though skipped above, still takes up its
    // space. With y 10, a line step of 24 and an ascent of 16, row 2 has its baseline at 10 + 48 +
    // 16 = 74.
    const int baseline = y + static_cast<int>(row) * lineStep + ascent;
    // The face of each character; a blank or a mark takes its neighbour's, so that runs stay whole.
    std::vector<std::pair<std::string, int>> faceOf(line.size());
    for (size_t i = 0; i < line.size();) {
      const size_t start = i;
      char32_t cp = line[i++];
      // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. Both units then get the same face, so a pair is never cut in two.
      if (cp >= 0xD800 && cp < 0xDC00 && i < line.size() && line[i] >= 0xDC00 && line[i] < 0xE000)
        cp = 0x10000 + ((cp - 0xD800) << 10) + (line[i++] - 0xDC00);
      const bool follows = Blank(char16_t(cp)) || hb_unicode_general_category(hb_unicode_funcs_get_default(), cp) ==
                                                      HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK;
      // The neighbour is the character before; a blank or mark that opens the line has none and
      // gets a face of its own.
      const auto face = follows && start > 0 ? faceOf[start - 1] : font->FaceFor(cp);
      for (size_t k = start; k < i; ++k) faceOf[k] = face;
    }

    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(line.size()), 0, &status);
    // The line's base direction comes from its first strongly directional character, and is left
    // to right if it has none.
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(line.data()), int32_t(line.size()), UBIDI_DEFAULT_LTR, nullptr,
                  &status);
    const int32_t runs = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
    double pen = x;
    for (int32_t r = 0; r < runs && U_SUCCESS(status); ++r) {
      int32_t start = 0, length = 0;
      const bool rtl = ubidi_getVisualRun(bidi, r, &start, &length) == UBIDI_RTL;
      // The run's pieces by face, in visual order.
      std::vector<std::pair<int32_t, int32_t>> pieces;
      for (int32_t i = start; i < start + length;) {
        int32_t end = i + 1;
        while (end < start + length && faceOf[size_t(end)] == faceOf[size_t(i)]) ++end;
        pieces.push_back({i, end - i});
        i = end;
      }
      // The pieces were found in logical order, but the pen moves from left to right, and in a
      // right-to-left run the last piece stands leftmost. Pieces (0, 3) and (3, 2) are therefore
      // drawn as (3, 2), then (0, 3).
      if (rtl) std::reverse(pieces.begin(), pieces.end());
      for (const auto& [at, count] : pieces) {
        FT_Face face = nullptr;
        hb_font_t* hb = OpenFaces().At(faceOf[size_t(at)], em, &face);
        if (!hb) continue;
        hb_buffer_t* buffer = hb_buffer_create();
        // The whole line is passed with the piece as a range in it, so HarfBuzz sees the
        // characters on either side for joining, and the cluster values are indexes into the line
        // rather than into the piece.
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(line.data()), int(line.size()), unsigned(at),
                            count);
        hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // Fills in only what is still unset, such as the script; the direction set above stays.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(hb, buffer, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
        // Each cluster's end: the next larger cluster start in the piece, or the piece's end.
        std::vector<unsigned> starts;
        for (unsigned g = 0; g < n; ++g) starts.push_back(info[g].cluster);
        // In a right-to-left piece the clusters come in falling order, and several glyphs can
        // share one, so the starts are sorted and made unique before the search below.
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        std::map<unsigned, ShapedCluster> boxes;
        for (unsigned g = 0; g < n; ++g) {
          // Positions are in 1/64 pixel. The y offset is subtracted because it points up while
          // picture rows count down.
          const double gx = pen + pos[g].x_offset / 64.0;
          const double gy = baseline - pos[g].y_offset / 64.0;
          // The pen moves before the glyph is loaded, so a glyph that cannot be rendered leaves
          // its gap and the ones after it keep their places.
          pen += pos[g].x_advance / 64.0;
          if (FT_Load_Glyph(face, info[g].codepoint, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0 ||
              FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
          const FT_Bitmap& bitmap = face->glyph->bitmap;
          const int left = int(std::lround(gx)) + face->glyph->bitmap_left;
          const int top = int(std::lround(gy)) - face->glyph->bitmap_top;
          ShapedCluster& box = boxes[info[g].cluster];
          for (unsigned by = 0; by < bitmap.rows; ++by)
            for (unsigned bx = 0; bx < bitmap.width; ++bx) {
              const uint8_t value = bitmap.buffer[by * unsigned(std::abs(bitmap.pitch)) + bx];
              const int px = left + int(bx), py = top + int(by);
              if (!value || px < 0 || py < 0 || px >= width || py >= height) continue;
              float& c = coverage[static_cast<size_t>(py) * width + px];
              // Overlapping glyphs add up and stop at full coverage: 200 and 100 give 0.78 + 0.39,
              // held at 1.
              c = std::min(1.f, c + value / 255.f);
              // A box starts out empty, with x1 below x0; the first inked pixel inside the picture
              // sets all four sides and later ones widen it.
              if (box.x1 < box.x0) box.x0 = box.x1 = px, box.y0 = box.y1 = py;
              box.x0 = std::min(box.x0, px), box.x1 = std::max(box.x1, px);
              box.y0 = std::min(box.y0, py), box.y1 = std::max(box.y1, py);
            }
        }
        hb_buffer_destroy(buffer);
        if (!clusters) continue;
        for (auto& [cluster, box] : boxes) {
          if (box.x1 < box.x0) continue;
          // With starts 4, 5 and 8 in a piece ending at 10, cluster 5 covers units 5 to 7 and
          // cluster 8 covers 8 and 9.
          auto next = std::upper_bound(starts.begin(), starts.end(), cluster);
          const unsigned end = next == starts.end() ? unsigned(at + count) : *next;
          box.line = int(row);
          box.text = tw::codepage::Utf16ToUtf8(std::u16string_view(line).substr(cluster, end - cluster));
          clusters->push_back(box);
        }
      }
    }
    ubidi_close(bidi);
  }
  return coverage;
}

}  // namespace gallery
