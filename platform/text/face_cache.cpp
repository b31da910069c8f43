#include "text/face_cache.h"

namespace tw::text {

FaceCache::FaceCache() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) library_.reset(library, FT_Done_FreeType);
}

std::shared_ptr<FaceFile> FaceCache::Open(const std::string& path, int index) {
  auto key = std::make_pair(path, index);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  if (!library_ || index < 0) return nullptr;
  FT_Face face = nullptr;
  ++facesOpened_;
  if (FT_New_Face(library_.get(), path.c_str(), index, &face) != 0 || !face) return nullptr;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0) {
    FT_Set_Charmap(face, face->charmaps[0]);
  }
  auto file = std::make_shared<FaceFile>(library_, face, path, index);
  faces_.emplace(key, file);
  return file;
}

int FaceCache::FaceCount(const std::string& path) {
  auto first = Open(path, 0);
  if (!first) return 0;
  return static_cast<int>(first->Face()->num_faces);
}

void FaceCache::Forget(const std::string& path) {
  for (auto it = faces_.begin(); it != faces_.end();) {
    it = it->first.first == path ? faces_.erase(it) : std::next(it);
  }
}

}  // namespace tw::text
