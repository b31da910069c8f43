/*
 * Turns a font request into a usable font and keeps the result, so that an equal request gets the
 * same shared object. Private fonts are searched first, then the matcher, then the matcher's
 * default face, and an empty font stands in when no face opens. Realized fonts are handed the Impl
 * as their source of faces and fallbacks, which is why it has to outlive them. Adding or removing
 * private fonts can change what a request maps to, so the kept results are then dropped.
 */
#include "gdi/fontsource/font_source.h"

#include <map>

#include "gdi/fontsource/face_cache.h"
#include "gdi/fontsource/font_matcher.h"
#include "gdi/fontsource/private_fonts.h"
#include "gdi/fontsource/realized_font.h"
#include "gdi/fontsource/utf.h"

#ifndef TEXTWAYS_FONTS_CONF
#error "TEXTWAYS_FONTS_CONF names the project's substitution file"
#endif

namespace tw::gdi {
namespace {

// What Realize gives when no face at all can be opened: metrics of the request's size, every
// character an empty glyph that was not found.
class EmptyFont : public Font {
 public:
  explicit EmptyFont(const FontRequest& request) : faceName_(request.face) {
    // The sign of the height is dropped here and 0 takes the default. A height of 12 or -12 gives
    // a cell of 12, an ascent of 12 * 4 / 5 = 9, a descent of 3 and a width of 6.
    int cell = request.height > 0 ? request.height : request.height < 0 ? -request.height : FontRequest::kDefaultCellHeight;
    metrics_.height = metrics_.emHeight = cell;
    metrics_.ascent = cell * 4 / 5;
    metrics_.descent = cell - metrics_.ascent;
    // A cell of 1 would halve to 0, so the width is held to at least 1, which also keeps abcC from
    // going negative.
    metrics_.aveCharWidth = metrics_.maxCharWidth = std::max(1, cell / 2);
    metrics_.weight = request.weight == 0 ? 400 : request.weight;
    glyph_.advance = metrics_.aveCharWidth;
    // B and C together make up the advance: for an advance of 6 they are 1 and 5.
    glyph_.abcB = 1;
    glyph_.abcC = glyph_.advance - 1;
  }
  const FontMetrics& Metrics() const override { return metrics_; }
  const std::u16string& FaceName() const override { return faceName_; }
  const Glyph& GlyphFor(char32_t) override { return glyph_; }

 private:
  FontMetrics metrics_;
  std::u16string faceName_;
  Glyph glyph_;
};

}  // namespace

class FontSource::Impl : public FaceProvider {
 public:
  Impl() : matcher_(TEXTWAYS_FONTS_CONF) {}

  std::shared_ptr<Font> Realize(const FontRequest& request) {
    if (auto it = fonts_.find(request); it != fonts_.end()) return it->second;
    std::shared_ptr<Font> font = Make(request);
    // Counts only requests that were not in the map, including those that end as an empty font.
    ++fontsRealized_;
    fonts_.emplace(request, font);
    return font;
  }

  int AddPrivateFont(const std::string& path) {
    int added = privateFonts_.Add(PrivateFonts::Resolve(path), faces_);
    if (added > 0) fonts_.clear();  // requests for its families now map to it
    return added;
  }

  bool RemovePrivateFont(const std::string& path) {
    std::string absolute = PrivateFonts::Resolve(path);
    if (!privateFonts_.Remove(absolute)) return false;
    // A path may still be present after one successful Remove. Its face and the kept fonts are
    // dropped only when no registration of it is left.
    if (!privateFonts_.Has(absolute)) {
      faces_.Forget(absolute);
      fonts_.clear();  // fonts made from it stay valid for their holders
    }
    return true;
  }

  Stats GetStats() const { return Stats{faces_.FacesOpened(), glyphsRendered_, fontsRealized_}; }

  std::shared_ptr<FaceFile> Open(const FaceChoice& choice) override { return faces_.Open(choice.path, choice.index); }
  const std::vector<FaceChoice>& Fallbacks(bool bold, bool italic) override { return matcher_.Fallbacks(bold, italic); }
  void CountGlyphRendered() override { ++glyphsRendered_; }

 private:
  std::shared_ptr<Font> Make(const FontRequest& request) {
    const int weight = request.weight == 0 ? 400 : request.weight;
    const std::string family = ToUtf8(request.face);
    // Private fonts come before the matcher, so a program's own family wins over a match for the
    // same name.
    std::optional<FaceChoice> choice = privateFonts_.Find(family, weight, request.italic);
    if (!choice) choice = matcher_.Match(family, weight, request.italic, request.pitchAndFamily);
    std::shared_ptr<FaceFile> face = choice ? Open(*choice) : nullptr;
    if (!face) {
      // The match cannot be opened: try the default face before giving up.
      choice = matcher_.Match("", weight, request.italic, request.pitchAndFamily);
      face = choice ? Open(*choice) : nullptr;
    }
    if (!face) return std::make_shared<EmptyFont>(request);
    // A face is only ever opened from a choice, so choice is set whenever face is not null.
    return std::make_shared<RealizedFont>(*this, request, *choice, std::move(face));
  }

  FaceCache faces_;
  FontMatcher matcher_;
  PrivateFonts privateFonts_;
  std::map<FontRequest, std::shared_ptr<Font>> fonts_;
  uint64_t glyphsRendered_ = 0, fontsRealized_ = 0;
};

FontSource& FontSource::Instance() {
  // Never destroyed: fonts held by objects that outlive main keep their faces valid.
  static FontSource* instance = new FontSource();
  return *instance;
}

FontSource::FontSource() : impl_(std::make_unique<Impl>()) {}
FontSource::~FontSource() = default;

std::shared_ptr<Font> FontSource::Realize(const FontRequest& request) { return impl_->Realize(request); }
int FontSource::AddPrivateFont(const std::string& path) { return impl_->AddPrivateFont(path); }
bool FontSource::RemovePrivateFont(const std::string& path) { return impl_->RemovePrivateFont(path); }
FontSource::Stats FontSource::GetStats() const { return impl_->GetStats(); }

}  // namespace tw::gdi
