// PrivateFonts: font files added with AddFontResource. Their families are matched by exact name
// (ASCII case ignored) before fontconfig is asked; a file added twice must be removed twice.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "text/face_cache.h"
#include "text/face_choice.h"

namespace tw::text {

class PrivateFonts {
 public:
  // Path as given (relative to the working directory) to the absolute path used as the key.
  static std::string Resolve(const std::string& path);

  // The number of faces the file adds, 0 when it is missing or not a font.
  int Add(const std::string& absolutePath, FaceCache& faces);
  // False when the file was not added. True when one addition is undone; the families go away
  // with the last one.
  bool Remove(const std::string& absolutePath);

  bool Has(const std::string& absolutePath) const { return files_.count(absolutePath) != 0; }

  // The face of that family closest to the style, if a private file has the family.
  std::optional<FaceChoice> Find(const std::string& family, int weight, bool italic) const;

 private:
  struct File {
    int references = 0;
    std::vector<FaceChoice> faces;
    std::vector<std::vector<std::string>> families;  // per face: every family name it has (UTF-8)
  };
  std::map<std::string, File> files_;
};

}  // namespace tw::text
