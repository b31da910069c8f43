/*
 * Answers font requests from a cache and builds what is missing. A new request is matched to a
 * face, by the private fonts first and the fontconfig matcher second; the face is opened through
 * the face cache and wrapped in a font. One map remembers fonts by the whole request, another the
 * choices by name, style and size, and both are emptied when the set of private faces changes. The
 * public FontSource methods forward to a shared Impl, which Reset replaces.
 */
#include "text/font_source.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "text/face_cache.h"
#include "text/font_matcher.h"
#include "text/font_scale.h"
#include "text/private_fonts.h"
#include "text/realized_font.h"
#include "text/text_state.h"
#include "text/utf.h"

#ifndef TEXTWAYS_FONTS_CONF
#error "TEXTWAYS_FONTS_CONF names the project's substitution file"
#endif

namespace tw::text {
namespace {

// What Realize gives when no face at all can be opened: metrics of the request's size, every
// character an empty glyph that was not found.
class EmptyFont : public Font {
 public:
  explicit EmptyFont(const FontRequest& request) : faceName_(request.face) {
    int64_t asked = request.height == 0 ? FontRequest::kDefaultCellHeight : request.height;
    // The sign is dropped, so a cell height and an em height are treated alike. A height of 20
    // gives ascent 16, descent 4 and a width of 10.
    int cell = static_cast<int>(std::clamp<int64_t>(asked < 0 ? -asked : asked, 1, kMaxEm));
    metrics_.height = metrics_.emHeight = cell;
    metrics_.ascent = cell * 4 / 5;
    metrics_.descent = cell - metrics_.ascent;
    metrics_.aveCharWidth = metrics_.maxCharWidth = std::max(1, cell / 2);
    metrics_.weight = request.weight == 0 ? 400 : request.weight;
    glyph_.advance = metrics_.aveCharWidth;
    glyph_.abcB = 1;
    // With abcA at 0 and abcB at 1 this makes the three parts add up to the advance, as Glyph
    // requires.
    glyph_.abcC = glyph_.advance - 1;
  }
  const FontMetrics& Metrics() const override { return metrics_; }
  const std::u16string& FaceName() const override { return faceName_; }
  // One glyph serves every character, so a string still has a width though nothing is drawn.
  const Glyph& GlyphFor(char32_t) override { return glyph_; }

 private:
  FontMetrics metrics_;
  std::u16string faceName_;
  Glyph glyph_;
};

}  // namespace

// Realized fonts call back through FaceProvider. They get a weak pointer because fonts_ owns them,
// and a strong one would form a cycle; the object must itself be owned by a shared_ptr for
// shared_from_this to work.
class FontSource::Impl : public FaceProvider, public std::enable_shared_from_this<FontSource::Impl> {
 public:
  Impl() : matcher_(TEXTWAYS_FONTS_CONF) {}

  // Stops at the first step that fails and describes it in `problem`, which is written without a
  // null test and left alone on success.
  bool Ready(std::string* problem) {
    if (!matcher_.Problem().empty()) {
      *problem = "no fonts: " + matcher_.Problem();
      return false;
    }
    std::optional<FaceChoice> choice = matcher_.Match("", 400, false, 0);
    if (!choice) {
      *problem = "no fonts: the font mapper finds no face";
      return false;
    }
    if (!Open(*choice)) {
      *problem = "no fonts: the default face '" + choice->path + "' cannot be opened";
      return false;
    }
    return true;
  }

  std::shared_ptr<Font> Realize(const FontRequest& request) {
    // The key is every field of the request, so two that differ only in an ignored field, such as
    // escapement, get separate fonts.
    if (auto it = fonts_.find(request); it != fonts_.end()) return it->second;
    std::shared_ptr<Font> font = Make(request);
    // Stored only after Make has returned: if it throws, neither the map nor the count has
    // changed.
    fonts_.emplace(request, font);
    ++fontsRealized_;
    return font;
  }

  int AddPrivateFont(const std::string& path) {
    // Resolving first makes different spellings of one path share an entry and its reference
    // count.
    int added = privateFonts_.Add(PrivateFonts::Resolve(path), faces_);
    if (added > 0) FacesChanged();  // requests for its families now map to it
    return added;
  }

  bool RemovePrivateFont(const std::string& path) {
    std::string absolute = PrivateFonts::Resolve(path);
    if (!privateFonts_.Remove(absolute)) return false;
    // Remove drops one reference. The cached faces and matches go only with the last one; until
    // then the file's families stay visible, and the call still returns true.
    if (!privateFonts_.Has(absolute)) {
      faces_.Forget(absolute);
      FacesChanged();
    }
    return true;
  }

  Stats GetStats() const { return Stats{faces_.FacesOpened(), glyphsRendered_, fontsRealized_}; }

  std::shared_ptr<FaceFile> Open(const FaceChoice& choice) override { return faces_.Open(choice.path, choice.index); }
  const std::vector<FaceChoice>& Fallbacks(bool bold, bool italic) override { return matcher_.Fallbacks(bold, italic); }
  void CountGlyphRendered() override { ++glyphsRendered_; }

 private:
  // Chooses twice, because the em of a cell height depends on the face's own proportions. The
  // first face only supplies that em; the second choice is made with it and replaces the first if
  // it names another face that opens. Otherwise the first stays.
  std::shared_ptr<Font> Make(const FontRequest& request) {
    const int weight = request.weight == 0 ? 400 : request.weight;
    const std::string family = ToUtf8(request.face);
    // Without a size the choice rests on name and style alone.
    std::optional<FaceChoice> choice = Choose(family, weight, request.italic, request.pitchAndFamily, nullptr);
    std::shared_ptr<FaceFile> face = choice ? Open(*choice) : nullptr;
    if (face) {
      // The substitution file may give the name another face at this em and quality; the em is
      // the one the face chosen without a size would have.
      RenderingSize size{ScaleFace(face->Face(), request).emY, request.quality != FontRequest::kNonAntialiasedQuality};
      std::optional<FaceChoice> sized = Choose(family, weight, request.italic, request.pitchAndFamily, &size);
      if (sized && (sized->path != choice->path || sized->index != choice->index)) {
        if (std::shared_ptr<FaceFile> other = Open(*sized)) {
          choice = std::move(sized);
          face = std::move(other);
        }
      }
    }
    if (!face) {
      // The match cannot be opened: try the default face before giving up.
      choice = matcher_.Match("", weight, request.italic, request.pitchAndFamily);
      // This goes straight to the matcher, past the private fonts and the choices_ map.
      face = choice ? Open(*choice) : nullptr;
    }
    // Realize stores this font like any other, so the request keeps giving it until the set of
    // faces changes.
    if (!face) return std::make_shared<EmptyFont>(request);
    return std::make_shared<RealizedFont>(std::weak_ptr<FaceProvider>(shared_from_this()), request, *choice,
                                          std::move(face));
  }

  // The face for a name and style, at a size and quality when given; asked of fontconfig once each.
  std::optional<FaceChoice> Choose(const std::string& family, int weight, bool italic, int pitchAndFamily,
                                   const RenderingSize* size) {
    // A choice without a size is filed under 0 pixels, which cannot meet a sized one, since
    // ScaleFace's em is at least 1.
    auto key = std::make_tuple(family, weight, italic, pitchAndFamily, size ? size->emPixels : 0, size && size->antialiased);
    if (auto it = choices_.find(key); it != choices_.end()) return it->second;
    // A private font wins over the matcher for its family name, whatever the size.
    std::optional<FaceChoice> choice = privateFonts_.Find(family, weight, italic);
    if (!choice) choice = matcher_.Match(family, weight, italic, pitchAndFamily, size);
    // A failed match is stored too, as an empty optional, and is not asked for again.
    choices_.emplace(key, choice);
    return choice;
  }

  // Forgets realized fonts and matches when the set of faces changes; fonts already handed out
  // stay valid for their holders.
  void FacesChanged() {
    // Both maps must go together: a kept choice would lead a new font to a removed file, and a
    // kept font would hide a newly added one.
    fonts_.clear();
    choices_.clear();
  }

  FaceCache faces_;
  FontMatcher matcher_;
  PrivateFonts privateFonts_;
  std::map<FontRequest, std::shared_ptr<Font>> fonts_;
  std::map<std::tuple<std::string, int, bool, int, int, bool>, std::optional<FaceChoice>> choices_;
  uint64_t glyphsRendered_ = 0, fontsRealized_ = 0;
};

int Font::Extent(std::u16string_view text) {
  int width = 0;
  // The loop has no step of its own: NextCodePoint moves `i` past the one or two units it reads.
  for (size_t i = 0; i < text.size();) width += GlyphFor(NextCodePoint(text, i)).advance;
  return width;
}

FontSource& FontSource::Instance() { return State().fonts; }

// Made by make_shared because Impl hands out weak pointers to itself.
FontSource::FontSource() : impl_(std::make_shared<Impl>()) {}
FontSource::~FontSource() = default;

// Fonts still held keep their faces (see RealizedFont).
void FontSource::Reset() { impl_ = std::make_shared<Impl>(); }

bool FontSource::Ready(std::string* problem) { return impl_->Ready(problem); }
std::shared_ptr<Font> FontSource::Realize(const FontRequest& request) { return impl_->Realize(request); }
int FontSource::AddPrivateFont(const std::string& path) { return impl_->AddPrivateFont(path); }
bool FontSource::RemovePrivateFont(const std::string& path) { return impl_->RemovePrivateFont(path); }
FontSource::Stats FontSource::GetStats() const { return impl_->GetStats(); }

}  // namespace tw::text
