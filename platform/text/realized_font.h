// RealizedFont: a Font for one request: its primary face at the request's size, the fallback faces
// it has needed so far at the same size, and every glyph it has rendered.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>

#include "text/face_provider.h"
#include "text/font_source.h"
#include "text/glyph_renderer.h"

namespace tw::text {

class RealizedFont : public Font {
 public:
  // `face` is the opened `choice`. A font that outlives its provider keeps its faces and glyphs;
  // characters it has not rendered yet then come from its primary face alone.
  RealizedFont(std::weak_ptr<FaceProvider> provider, const FontRequest& request, const FaceChoice& choice,
               std::shared_ptr<FaceFile> face);

  const FontMetrics& Metrics() const override { return metrics_; }
  const std::u16string& FaceName() const override { return faceName_; }
  const Glyph& GlyphFor(char32_t codePoint) override;
  std::pair<std::string, int> FaceFor(char32_t codePoint) override;

 private:
  // A face with its own FreeType size for this font, and the synthesis it needs.
  class SizedFace {
   public:
    SizedFace(std::shared_ptr<FaceFile> file, int emX, int emY, GlyphStyle style);
    ~SizedFace();
    SizedFace(const SizedFace&) = delete;
    SizedFace& operator=(const SizedFace&) = delete;
    FaceFile& File() const { return *file_; }
    Glyph Render(unsigned glyphIndex, int ascent);

   private:
    std::shared_ptr<FaceFile> file_;
    FT_Size size_ = nullptr;
    GlyphStyle style_;
  };

  // The synthesis a face needs for this font: judged from the face itself (OS/2 weight class and
  // style bits), not from fontconfig, whose match patterns carry the style it would synthesise.
  GlyphStyle StyleFor(const FaceFile& face) const;
  // The fallback face (index into the provider's list), sized on first use; null if unopenable.
  SizedFace* Fallback(FaceProvider& provider, size_t index, const FaceChoice& choice);
  static bool IsBoldFace(const FaceFile& face);
  static bool IsItalicFace(const FaceFile& face);

  std::weak_ptr<FaceProvider> provider_;
  bool mono_, bold_, italic_;
  int embolden_;  // synthesised bold's strength for a face without the weight (1/64 pixel)
  FontMetrics metrics_;
  std::u16string faceName_;
  int emX_ = 0, emY_ = 0;
  std::unique_ptr<SizedFace> primary_;
  std::map<size_t, std::unique_ptr<SizedFace>> fallbacks_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  // The last glyphs looked up, by code point modulo the size: glyphs_ keeps its elements where they
  // are when it grows, so the pointers stay good. An empty slot holds a code point past Unicode.
  struct Recent {
    char32_t codePoint = 0xFFFFFFFF;
    const Glyph* glyph = nullptr;
  };
  Recent recent_[64];
};

}  // namespace tw::text
