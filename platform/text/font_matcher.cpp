/*
 * Finds font faces by asking fontconfig through a private configuration. The constructor loads the
 * base text, the system files and the substitution file, and keeps the result only if all of it
 * loaded. Each lookup then builds a pattern, applies the substitutions and defaults, and turns
 * fontconfig's answer into a FaceChoice that owns its data. Match tries the requested name first
 * and a default family second, while Fallbacks caches one sorted list per style. Without a
 * configuration, lookups return nothing.
 */
#include "text/font_matcher.h"

#include <dirent.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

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
      // The length test must come first, because size() - 5 would wrap around for a shorter name.
      // It also drops a file called just ".conf".
      if (name.size() < 6 || name.compare(name.size() - 5, 5, ".conf") != 0) continue;
      // The words count anywhere in the name, so 50-user.conf and 51-local.conf are both left out.
      if (name.find("user") != std::string::npos || name.find("local") != std::string::npos) continue;
      files.push_back(std::string(kSystemConfDir) + "/" + name);
    }
    closedir(dir);
  }
  // readdir returns entries in no set order, and fontconfig applies rules in the order they were
  // loaded.
  std::sort(files.begin(), files.end());
  return files;
}

// fontconfig does not survive memory running out inside a call (it crashes), so each call is made
// only with this much address space to spare, and throws std::bad_alloc otherwise. Loading the
// configuration takes under 1 MB here, a match or a sort under 200 KB.
constexpr size_t kLoadHeadroom = size_t{2} << 20;
constexpr size_t kMatchHeadroom = size_t{1} << 20;

void RequireHeadroom(size_t bytes) {
  // The probe claims address space only: PROT_NONE and MAP_NORESERVE keep it from using memory
  // pages. It is unmapped at once so that fontconfig can have the space.
  void* probe = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) throw std::bad_alloc();
  munmap(probe, bytes);
}

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
using FontSet = std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)>;

// Throws std::bad_alloc when fontconfig cannot allocate the pattern.
Pattern RequestPattern(const std::string& family, int weight, bool italic, const RenderingSize* size) {
  RequireHeadroom(kMatchHeadroom);
  Pattern owned(FcPatternCreate(), FcPatternDestroy);
  FcPattern* pattern = owned.get();
  if (!pattern) throw std::bad_alloc();
  bool ok = true;
  // Size and antialiasing have to be in the pattern before the substitutions run, or the rules
  // that test them would not see the caller's values.
  if (size) {
    ok = FcPatternAddDouble(pattern, FC_PIXEL_SIZE, size->emPixels) &&
         FcPatternAddBool(pattern, FC_ANTIALIAS, size->antialiased ? FcTrue : FcFalse);
  }
  // The chain stops at the first value that cannot be added. Weights are converted to fontconfig's
  // own scale, where 400 becomes 80 and 700 becomes 200; a weight of 0 is raised to 1 first.
  ok = ok && FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str())) &&
       FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(std::clamp(weight, 1, 1000))) &&
       FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN) &&
       FcPatternAddBool(pattern, FC_SCALABLE, FcTrue) &&
       // The language of the system being stood in for, not the user's locale, which fontconfig
       // would otherwise add.
       FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ko"));
  if (!ok) throw std::bad_alloc();
  return owned;
}

// The request with the configuration's substitutions and the defaults applied; throws
// std::bad_alloc when fontconfig cannot allocate them.
Pattern SubstitutedPattern(FcConfig* config, const std::string& family, int weight, bool italic,
                           const RenderingSize* size = nullptr) {
  Pattern pattern = RequestPattern(family, weight, italic, size);
  if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) throw std::bad_alloc();
  // Defaults fill in only what is still absent, so they come after the configuration's rules.
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

// A font may carry several family names, for instance one per language, so each is compared,
// ignoring case.
bool HasFamily(FcPattern* pattern, const std::string& family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) return true;
  }
  return false;
}

const char* DefaultFamily(int pitchAndFamily) {
  // The low two bits hold the pitch and the high four the family. Fixed pitch wins over roman:
  // 0x11 gives the mono default, 0x12 the serif one.
  int pitch = pitchAndFamily & 0x03, family = pitchAndFamily & 0xF0;
  if (pitch == 1 /* FIXED_PITCH */ || family == 0x30 /* FF_MODERN */) return "TextwaysDefaultMono";
  if (family == 0x10 /* FF_ROMAN */) return "TextwaysDefaultSerif";
  return "TextwaysDefault";
}

}  // namespace

std::optional<FaceChoice> ChoiceFromPattern(FcPattern* pattern) {
  FcChar8* file = nullptr;
  // A pattern without a file cannot be opened later, so it gives no choice. The other properties
  // are optional and keep FaceChoice's defaults when absent.
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  FaceChoice choice;
  choice.path = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(pattern, FC_INDEX, 0, &choice.index);
  choice.index &= 0xFFFF;  // the high bits name a variable instance, which the mapper does not use
  FcChar8* family = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch) {
    choice.family = ToUtf16(reinterpret_cast<const char*>(family));
  }
  // The cast drops a fraction, so 80.5 becomes 80. If neither read succeeds, the weight stays
  // regular.
  double weight = FC_WEIGHT_REGULAR;
  if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch) {
    choice.fcWeight = static_cast<int>(weight);
  } else {
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &choice.fcWeight);
  }
  FcPatternGetInteger(pattern, FC_SLANT, 0, &choice.fcSlant);
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) == FcResultMatch) {
    // The pattern owns the set it returned, and callers destroy the pattern soon after, so the
    // choice needs its own hold on it.
    choice.charset = ShareCharSet(charset);
  }
  return choice;
}

FontMatcher::FontMatcher(const std::string& substitutionFile) {
  RequireHeadroom(kLoadHeadroom);
  std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcConfigCreate(), FcConfigDestroy);
  if (!config) {
    problem_ = "the font configuration could not be made";
    return;
  }
  // Does nothing once a problem is recorded, so problem_ names the first failure.
  auto load = [&](const std::string& file, bool complain) {
    if (problem_.empty() &&
        !FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8*>(file.c_str()), complain ? FcTrue : FcFalse))
      problem_ = "the font configuration '" + file + "' could not be loaded";
  };
  if (!FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(kBaseConfig), FcFalse))
    problem_ = "the base font configuration could not be loaded";
  for (const std::string& file : SystemConfFiles()) load(file, false);
  // Loaded last, so its rules act on patterns that the system's rules have already edited.
  load(substitutionFile, true);
  if (problem_.empty() && !FcConfigBuildFonts(config.get())) problem_ = "the font list could not be built";
  // Ownership passes to the matcher only after full success; otherwise the smart pointer destroys
  // the configuration and config_ stays null.
  if (problem_.empty()) config_ = config.release();
}

FontMatcher::~FontMatcher() {
  if (config_) FcConfigDestroy(config_);
}

std::optional<FaceChoice> FontMatcher::MatchFamily(const std::string& family, int weight, bool italic,
                                                   const RenderingSize* size, bool* known) {
  if (!config_) return std::nullopt;
  Pattern pattern = SubstitutedPattern(config_, family, weight, italic, size);
  FcChar8* first = nullptr;
  // The first family after substitution may be a replacement for the requested one. If "궁서" was
  // turned into UnGungseo, a match on UnGungseo counts as known.
  std::string firstFamily = FcPatternGetString(pattern.get(), FC_FAMILY, 0, &first) == FcResultMatch
                                ? reinterpret_cast<const char*>(first)
                                : family;
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(config_, pattern.get(), &result), FcPatternDestroy);
  // No match is an ordinary empty answer; a null with another result is treated as memory running
  // out.
  if (!match && result != FcResultNoMatch) throw std::bad_alloc();
  if (!match) return std::nullopt;
  *known = HasFamily(match.get(), family) || HasFamily(match.get(), firstFamily);
  return ChoiceFromPattern(match.get());
}

std::optional<FaceChoice> FontMatcher::Match(const std::string& family, int weight, bool italic,
                                             int pitchAndFamily, const RenderingSize* size) {
  bool known = false;
  if (!family.empty()) {
    auto choice = MatchFamily(family, weight, italic, size, &known);
    if (choice && known) return choice;
  }
  // The default's match is accepted whether or not it is known, so a missing default family still
  // yields fontconfig's nearest face.
  return MatchFamily(DefaultFamily(pitchAndFamily), weight, italic, size, &known);
}

const std::vector<FaceChoice>& FontMatcher::Fallbacks(bool bold, bool italic) {
  auto key = std::make_pair(bold, italic);
  // The returned reference stays valid as other styles are added, because std::map does not move
  // its elements.
  if (auto it = fallbacks_.find(key); it != fallbacks_.end()) return it->second;
  std::vector<FaceChoice> faces;
  if (config_) {
    Pattern pattern = SubstitutedPattern(config_, kFallbackFamily, bold ? 700 : 400, italic);
    FcResult result = FcResultNoMatch;
    // Trimmed: each face in the list covers something that the faces before it do not.
    FontSet set(FcFontSort(config_, pattern.get(), FcTrue, nullptr, &result), FcFontSetDestroy);
    if (!set && result != FcResultNoMatch) throw std::bad_alloc();
    for (int i = 0; set && i < set->nfont; ++i) {
      if (auto choice = ChoiceFromPattern(set->fonts[i])) faces.push_back(std::move(*choice));
    }
  }
  // An empty list is cached too. An exception above leaves nothing cached, so the next call tries
  // again.
  return fallbacks_.emplace(key, std::move(faces)).first->second;
}

}  // namespace tw::text
