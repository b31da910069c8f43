// FontSource: the font mapper. It maps a FontRequest to FreeType faces through fontconfig and the
// project's substitution file ("궁서" to UnGungseo, or to Nanum Myeongjo for small 1-bit glyphs;
// "Arial" to Liberation Sans, "System" to a Korean sans, a fallback face for characters the face
// lacks), opens each face file once and keeps one Font per distinct request, whose glyphs are
// rendered once and cached.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <string_view>

#include "text/font_request.h"

namespace tw::text {

class Font {
 public:
  virtual ~Font() = default;
  virtual const FontMetrics& Metrics() const = 0;
  // The face name GetTextFace reports: the family actually used ("Liberation Sans").
  virtual const std::u16string& FaceName() const = 0;
  // The rendered character: 1-bit coverage (0 or 255) for NONANTIALIASED_QUALITY, 8-bit otherwise;
  // synthesised bold and italic applied. Cached: the same reference every call.
  virtual const Glyph& GlyphFor(char32_t codePoint) = 0;
  // The file and the face index inside it of the face that draws the character: a fallback face
  // where the font's own face lacks it, the own face where no face has it. Empty for a font that
  // draws nothing.
  virtual std::pair<std::string, int> FaceFor(char32_t codePoint) {
    (void)codePoint;
    return {};
  }

  // The width of a string: the sum of its characters' advances, without kerning (as TextOut and
  // GetTextExtentPoint place characters). A surrogate pair is one character.
  int Extent(std::u16string_view text);
};

class FontSource {
 public:
  FontSource();
  ~FontSource();
  // The process's font engine, text::State().fonts.
  static FontSource& Instance();
  // A fresh engine: no private fonts, no fonts realized, nothing counted.
  void Reset();

  // Whether the mapper has faces: its configuration loaded and its default face opens. When not,
  // `problem` says what is missing and every font Realize gives draws nothing.
  bool Ready(std::string* problem);

  // Never null: a face that cannot be found is substituted, as the platform's mapper does. Throws
  // std::bad_alloc when memory runs out, leaving the mapper as it was.
  std::shared_ptr<Font> Realize(const FontRequest& request);

  // A private font file (AddFontResource): the number of faces added, 0 when the file is missing
  // or not a font. Its families become visible to Realize until removed.
  int AddPrivateFont(const std::string& path);
  bool RemovePrivateFont(const std::string& path);

  struct Stats {
    uint64_t facesOpened = 0;     // FT_New_Face calls so far
    uint64_t glyphsRendered = 0;  // glyph bitmaps made so far
    uint64_t fontsRealized = 0;   // distinct Font objects made so far
  };
  Stats GetStats() const;

  class Impl;
 private:
  std::shared_ptr<Impl> impl_;  // fonts hold it weakly
};

}  // namespace tw::text
