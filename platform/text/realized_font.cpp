/*
 * Draws characters for one font request on demand and keeps each result for the font's life. The
 * constructor fixes the em size, metrics and primary face; after that, GlyphFor looks in the small
 * recent table, then in the glyph map, and only on a miss picks a face and rasterizes. The primary
 * face is tried first, then the provider's fallbacks in list order. All of them are sized to the
 * same em and drawn against the same ascent, so mixed text shares one baseline.
 */
#include "text/realized_font.h"

#include <algorithm>
#include <iterator>

#include "runtime/counters.h"
#include "text/font_scale.h"

#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

namespace tw::text {

RealizedFont::SizedFace::SizedFace(std::shared_ptr<FaceFile> file, int emX, int emY, GlyphStyle style)
    : file_(std::move(file)), style_(style) {
  if (OrThrowOutOfMemory(FT_New_Size(file_->Face(), &size_)) != 0) size_ = nullptr;
  if (size_) {
    // FT_Set_Pixel_Sizes changes whichever size is active on the face, so the new one is activated
    // first; otherwise another font sharing this file would be resized.
    FT_Activate_Size(size_);
    FT_Set_Pixel_Sizes(file_->Face(), static_cast<FT_UInt>(emX), static_cast<FT_UInt>(emY));
  }
}

RealizedFont::SizedFace::~SizedFace() {
  // Runs before file_ is released, while the face that owns the size is still open.
  if (size_) FT_Done_Size(size_);
}

Glyph RealizedFont::SizedFace::Render(unsigned glyphIndex, int ascent) {
  // Another font on the same face may have activated its own size since the last call.
  if (size_) FT_Activate_Size(size_);
  return RenderGlyph(file_->Face(), glyphIndex, style_, ascent);
}

RealizedFont::RealizedFont(std::weak_ptr<FaceProvider> provider, const FontRequest& request, const FaceChoice& choice,
                           std::shared_ptr<FaceFile> face)
    : provider_(std::move(provider)),
      mono_(request.quality == FontRequest::kNonAntialiasedQuality),
      bold_((request.weight == 0 ? 400 : request.weight) >= 600),
      italic_(request.italic),
      faceName_(choice.family) {
  FontScale scale = ScaleFace(face->Face(), request);
  metrics_ = scale.metrics;
  emX_ = scale.emX;
  emY_ = scale.emY;
  // StyleFor reads embolden_, so the strength must be set before it is called.
  embolden_ = EmboldenStrength(emY_, request.weight == 0 ? 400 : request.weight);
  GlyphStyle style = StyleFor(*face);
  // Only a bold request (600 or more) gets here, so a weight of 0 is never copied into the
  // metrics.
  if (style.embolden > 0) {
    metrics_.weight = request.weight;
    metrics_.aveCharWidth += EmboldenAdvance(style.embolden);
    metrics_.maxCharWidth += EmboldenAdvance(style.embolden);
  }
  metrics_.italic = request.italic || IsItalicFace(*face);
  // `face` is moved away here, so everything that reads it comes earlier.
  primary_ = std::make_unique<SizedFace>(std::move(face), emX_, emY_, style);
}

bool RealizedFont::IsBoldFace(const FaceFile& face) {
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.Face(), FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF; the style bits decide then, or when
  // the class is 0.
  if (os2 && os2->version != 0xFFFF && os2->usWeightClass > 0) return os2->usWeightClass >= 600;
  return (face.Face()->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

bool RealizedFont::IsItalicFace(const FaceFile& face) {
  return (face.Face()->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

GlyphStyle RealizedFont::StyleFor(const FaceFile& face) const {
  GlyphStyle style;
  style.mono = mono_;
  style.embolden = bold_ && !IsBoldFace(face) ? embolden_ : 0;
  style.oblique = italic_ && !IsItalicFace(face);
  return style;
}

RealizedFont::SizedFace* RealizedFont::Fallback(FaceProvider& provider, size_t index, const FaceChoice& choice) {
  if (auto it = fallbacks_.find(index); it != fallbacks_.end()) return it->second.get();
  std::unique_ptr<SizedFace> sized;
  if (auto file = provider.Open(choice)) {
    GlyphStyle style = StyleFor(*file);
    sized = std::make_unique<SizedFace>(std::move(file), emX_, emY_, style);
  }
  // A face that would not open is stored as null, so it is not tried again.
  return fallbacks_.emplace(index, std::move(sized)).first->second.get();
}

const Glyph& RealizedFont::GlyphFor(char32_t codePoint) {
  Recent& recent = recent_[codePoint % std::size(recent_)];
  if (recent.codePoint == codePoint) {
    ++counters::Current().glyphsCached;
    return *recent.glyph;
  }
  if (auto it = glyphs_.find(codePoint); it != glyphs_.end()) {
    ++counters::Current().glyphsCached;
    recent = {codePoint, &it->second};
    return it->second;
  }
  ++counters::Current().glyphsRasterized;
  SizedFace* face = primary_.get();
  unsigned glyphIndex = face->File().GlyphIndex(codePoint);
  std::shared_ptr<FaceProvider> provider = provider_.lock();
  if (glyphIndex == 0 && provider) {
    const std::vector<FaceChoice>& fallbacks = provider->Fallbacks(bold_, italic_);
    for (size_t i = 0; i < fallbacks.size() && glyphIndex == 0; ++i) {
      // Covers rules a face out before it is opened; the opened face's own GlyphIndex has the
      // final say.
      if (!fallbacks[i].Covers(codePoint)) continue;
      if (SizedFace* candidate = Fallback(*provider, i, fallbacks[i])) {
        if (unsigned index = candidate->File().GlyphIndex(codePoint)) {
          face = candidate;
          glyphIndex = index;
        }
      }
    }
  }
  // With no face found, index 0 draws the primary face's .notdef. It is cached too, so the search
  // is not repeated.
  Glyph glyph = face->Render(glyphIndex, metrics_.ascent);
  glyph.found = glyphIndex != 0;
  glyph.fallback = face != primary_.get();
  if (provider) provider->CountGlyphRendered();
  const Glyph& made = glyphs_.emplace(codePoint, std::move(glyph)).first->second;
  recent = {codePoint, &made};
  return made;
}

std::pair<std::string, int> RealizedFont::FaceFor(char32_t codePoint) {
  // GlyphFor opened the face that drew it: the first fallback opened that has the character.
  const Glyph& glyph = GlyphFor(codePoint);
  if (glyph.fallback)
    for (const auto& [index, face] : fallbacks_)
      if (face && face->File().GlyphIndex(codePoint)) return {face->File().Path(), face->File().Index()};
  // Also the answer for a character no face has, since its glyph is not marked as a fallback.
  return {primary_->File().Path(), primary_->File().Index()};
}

}  // namespace tw::text
