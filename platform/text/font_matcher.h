// FontMatcher: the fontconfig side of the mapper. It keeps its own FcConfig, made of the system's
// configuration (without the user's and the site's local files) and the project's substitution
// file, so a face name maps the same way for every user.
//
// A name is "known" when the match is the name itself or the first family the substitution
// file puts before it ("궁서" -> UnGungseo); otherwise fontconfig's best guess is discarded and the
// mapper's default for the request's pitch and family is used (TextwaysDefault, ...Serif, ...Mono).
//
// A match may name the size and quality it is for, as fontconfig's `pixelsize` (the em in pixels)
// and `antialias` (false for 1-bit glyphs), so that the substitution file can give a name another
// face where its own renders badly ("궁서" at small 1-bit sizes).
//
// A configuration that cannot be loaded whole (memory runs out, a file does not parse) is not used:
// the matcher then has no faces and Problem() names what failed. Memory that runs out while matching
// throws std::bad_alloc.
#pragma once

#include <fontconfig/fontconfig.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/face_choice.h"

namespace tw::text {

struct RenderingSize {
  int emPixels = 0;
  bool antialiased = true;
};

class FontMatcher {
 public:
  explicit FontMatcher(const std::string& substitutionFile);
  ~FontMatcher();
  FontMatcher(const FontMatcher&) = delete;
  FontMatcher& operator=(const FontMatcher&) = delete;

  // The face for a name (UTF-8), weight (100..1000) and slant, at `size` when given; a default face
  // for an unknown or empty name. Empty only when fontconfig knows no font at all.
  std::optional<FaceChoice> Match(const std::string& family, int weight, bool italic, int pitchAndFamily,
                                  const RenderingSize* size = nullptr);
  // Faces that cover what others lack, best first (cached per style).
  const std::vector<FaceChoice>& Fallbacks(bool bold, bool italic);
  // Empty when the configuration loaded, else what could not be loaded.
  const std::string& Problem() const { return problem_; }

 private:
  // The best match for a family, and whether it is that family (or its first substitute).
  std::optional<FaceChoice> MatchFamily(const std::string& family, int weight, bool italic, const RenderingSize* size,
                                        bool* known);

  FcConfig* config_ = nullptr;  // null when it could not be loaded
  std::string problem_;
  std::map<std::pair<bool, bool>, std::vector<FaceChoice>> fallbacks_;
};

// The face a fontconfig pattern describes (file, index, first family, weight, slant, charset).
std::optional<FaceChoice> ChoiceFromPattern(FcPattern* pattern);

}  // namespace tw::text
