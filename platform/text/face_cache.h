// FaceCache: owns the FreeType library and opens each face (file, index) once; later requests for
// the same face share the opened one. Counts every FT_New_Face call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "text/face_file.h"

namespace tw::text {

class FaceCache {
 public:
  FaceCache();
  FaceCache(const FaceCache&) = delete;
  FaceCache& operator=(const FaceCache&) = delete;

  // Null when the file is missing or FreeType rejects it (a failure is not cached: the file may
  // appear later). Throws std::bad_alloc when memory runs out, mapping the file included.
  std::shared_ptr<FaceFile> Open(const std::string& path, int index);
  // The number of faces in the file, 0 when it is not a font. Opens face 0 (cached).
  int FaceCount(const std::string& path);
  // Forgets the faces of a file; fonts still holding them keep them open.
  void Forget(const std::string& path);

  uint64_t FacesOpened() const { return facesOpened_; }

 private:
  std::shared_ptr<FT_LibraryRec_> library_;  // shared with every opened face
  std::map<std::pair<std::string, int>, std::shared_ptr<FaceFile>> faces_;
  uint64_t facesOpened_ = 0;
};

}  // namespace tw::text
