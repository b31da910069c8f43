/*
 * Keeps the font files a program has added, by path, each with a reference count and the choice
 * and family names of its usable faces. Add reads them once, Find picks among them by name and
 * style, and Remove drops a reference. Callers pass paths through Resolve first, so that Add and
 * Remove meet the same key.
 */
#include "text/private_fonts.h"

#include <fontconfig/fcfreetype.h>

#include <cstdlib>
#include <filesystem>

#include "text/font_matcher.h"

namespace tw::text {

std::string PrivateFonts::Resolve(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  // Normalised as text only, so the file need not exist and can still be removed by path after it
  // is deleted.
  return absolute.lexically_normal().string();
}

int PrivateFonts::Add(const std::string& absolutePath, FaceCache& faces) {
  if (auto it = files_.find(absolutePath); it != files_.end()) {
    ++it->second.references;
    return static_cast<int>(it->second.faces.size());
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(absolutePath, error)) return 0;
  int count = faces.FaceCount(absolutePath);
  File file;
  for (int index = 0; index < count; ++index) {
    auto face = faces.Open(absolutePath, index);
    // An unusable face is skipped and the others in the file still count.
    if (!face) continue;
    FcPattern* pattern = FcFreeTypeQueryFace(face->Face(), reinterpret_cast<const FcChar8*>(absolutePath.c_str()),
                                             static_cast<unsigned>(index), nullptr);
    if (!pattern) continue;
    std::vector<std::string> names;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      names.emplace_back(reinterpret_cast<const char*>(name));
    }
    auto choice = ChoiceFromPattern(pattern);
    // The family strings belong to the pattern, so they are copied before it is destroyed.
    FcPatternDestroy(pattern);
    if (!choice || names.empty()) continue;
    file.faces.push_back(std::move(*choice));
    // Entry i of families belongs to entry i of faces; Find relies on both growing together.
    file.families.push_back(std::move(names));
  }
  if (file.faces.empty()) {
    faces.Forget(absolutePath);
    return 0;
  }
  file.references = 1;
  int added = static_cast<int>(file.faces.size());
  files_.emplace(absolutePath, std::move(file));
  return added;
}

bool PrivateFonts::Remove(const std::string& absolutePath) {
  auto it = files_.find(absolutePath);
  if (it == files_.end()) return false;
  // The face cache is left alone here; the caller drops the file's faces once Has turns false.
  if (--it->second.references == 0) files_.erase(it);
  return true;
}

std::optional<FaceChoice> PrivateFonts::Find(const std::string& family, int weight, bool italic) const {
  std::optional<FaceChoice> best;
  int bestScore = 0;
  int wanted = FcWeightFromOpenType(weight);
  for (const auto& [path, file] : files_) {
    for (size_t i = 0; i < file.faces.size(); ++i) {
      bool named = false;
      for (const std::string& name : file.families[i]) {
        named = named || FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(name.c_str()),
                                            reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
      }
      if (!named) continue;
      const FaceChoice& face = file.faces[i];
      // A wrong slant outweighs any weight difference. For upright bold, fontconfig weight 200, an
      // upright regular (80) scores 120 and a bold italic 1000, so the regular wins. Equal scores
      // keep the first face in path order.
      int score = (face.IsItalic() == italic ? 0 : 1000) + std::abs(face.fcWeight - wanted);
      if (!best || score < bestScore) {
        best = face;
        bestScore = score;
      }
    }
  }
  return best;
}

}  // namespace tw::text
