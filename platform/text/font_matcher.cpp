#include "text/font_matcher.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

#include "text/utf.h"

namespace tw::text {
namespace {

constexpr const char* kSystemConfDir = "/etc/fonts/conf.d";
constexpr const char* kFallbackFamily = "TextwaysFallback";

// The font directories and caches of the system configuration, without the user's font folders.
constexpr const char* kBaseConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
</fontconfig>
)";

// Files of the system's conf.d in name order, leaving out the ones that pull in per-user or
// per-site settings.
std::vector<std::string> SystemConfFiles() {
  std::vector<std::string> files;
  if (DIR* dir = opendir(kSystemConfDir)) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() < 6 || name.compare(name.size() - 5, 5, ".conf") != 0) continue;
      if (name.find("user") != std::string::npos || name.find("local") != std::string::npos) continue;
      files.push_back(std::string(kSystemConfDir) + "/" + name);
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  return files;
}

FcPattern* RequestPattern(const std::string& family, int weight, bool italic, const RenderingSize* size = nullptr) {
  FcPattern* pattern = FcPatternCreate();
  if (size) {
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, size->emPixels);
    FcPatternAddBool(pattern, FC_ANTIALIAS, size->antialiased ? FcTrue : FcFalse);
  }
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(std::clamp(weight, 1, 1000)));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The language of the system being stood in for, not the user's locale, which fontconfig
  // would otherwise add.
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ko"));
  return pattern;
}

bool HasFamily(FcPattern* pattern, const std::string& family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) return true;
  }
  return false;
}

const char* DefaultFamily(int pitchAndFamily) {
  int pitch = pitchAndFamily & 0x03, family = pitchAndFamily & 0xF0;
  if (pitch == 1 /* FIXED_PITCH */ || family == 0x30 /* FF_MODERN */) return "TextwaysDefaultMono";
  if (family == 0x10 /* FF_ROMAN */) return "TextwaysDefaultSerif";
  return "TextwaysDefault";
}

}  // namespace

std::optional<FaceChoice> ChoiceFromPattern(FcPattern* pattern) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  FaceChoice choice;
  choice.path = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(pattern, FC_INDEX, 0, &choice.index);
  choice.index &= 0xFFFF;  // the high bits name a variable instance, which the mapper does not use
  FcChar8* family = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch) {
    choice.family = ToUtf16(reinterpret_cast<const char*>(family));
  }
  double weight = FC_WEIGHT_REGULAR;
  if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch) {
    choice.fcWeight = static_cast<int>(weight);
  } else {
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &choice.fcWeight);
  }
  FcPatternGetInteger(pattern, FC_SLANT, 0, &choice.fcSlant);
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) == FcResultMatch) {
    choice.charset = ShareCharSet(charset);
  }
  return choice;
}

FontMatcher::FontMatcher(const std::string& substitutionFile) {
  config_ = FcConfigCreate();
  FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(kBaseConfig), FcFalse);
  for (const std::string& file : SystemConfFiles()) {
    FcConfigParseAndLoad(config_, reinterpret_cast<const FcChar8*>(file.c_str()), FcFalse);
  }
  FcConfigParseAndLoad(config_, reinterpret_cast<const FcChar8*>(substitutionFile.c_str()), FcTrue);
  FcConfigBuildFonts(config_);
}

FontMatcher::~FontMatcher() { FcConfigDestroy(config_); }

std::optional<FaceChoice> FontMatcher::MatchFamily(const std::string& family, int weight, bool italic,
                                                   const RenderingSize* size, bool* known) {
  FcPattern* pattern = RequestPattern(family, weight, italic, size);
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcChar8* first = nullptr;
  std::string firstFamily = FcPatternGetString(pattern, FC_FAMILY, 0, &first) == FcResultMatch
                                ? reinterpret_cast<const char*>(first)
                                : family;
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config_, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  *known = HasFamily(match, family) || HasFamily(match, firstFamily);
  auto choice = ChoiceFromPattern(match);
  FcPatternDestroy(match);
  return choice;
}

std::optional<FaceChoice> FontMatcher::Match(const std::string& family, int weight, bool italic,
                                             int pitchAndFamily, const RenderingSize* size) {
  bool known = false;
  if (!family.empty()) {
    auto choice = MatchFamily(family, weight, italic, size, &known);
    if (choice && known) return choice;
  }
  return MatchFamily(DefaultFamily(pitchAndFamily), weight, italic, size, &known);
}

const std::vector<FaceChoice>& FontMatcher::Fallbacks(bool bold, bool italic) {
  auto key = std::make_pair(bold, italic);
  if (auto it = fallbacks_.find(key); it != fallbacks_.end()) return it->second;
  std::vector<FaceChoice>& faces = fallbacks_[key];
  FcPattern* pattern = RequestPattern(kFallbackFamily, bold ? 700 : 400, italic);
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Trimmed: each face in the list covers something that the faces before it do not.
  if (FcFontSet* set = FcFontSort(config_, pattern, FcTrue, nullptr, &result)) {
    for (int i = 0; i < set->nfont; ++i) {
      if (auto choice = ChoiceFromPattern(set->fonts[i])) faces.push_back(std::move(*choice));
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(pattern);
  return faces;
}

}  // namespace tw::text
