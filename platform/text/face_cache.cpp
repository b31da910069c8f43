/*
 * Opens font faces through FreeType and keeps each one by path and index, so that a repeated
 * request returns the same object. The library handle is shared with each opened face, so it
 * outlives the cache while a font still holds a face.
 */
#include "text/face_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tw::text {
namespace {

// Whether a file FreeType could not open is a readable file that there is no address space to map
// (FreeType then reports a format error, not the lack of memory).
bool TooLargeForMemory(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  bool tooLarge = false;
  // An empty file is left out because a mapping of length 0 fails for reasons other than memory.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* mapped = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED)
      tooLarge = errno == ENOMEM;
    else
      munmap(mapped, static_cast<size_t>(st.st_size));
  }
  close(fd);
  return tooLarge;
}

}  // namespace

FaceCache::FaceCache() {
  FT_Library library = nullptr;
  if (OrThrowOutOfMemory(FT_Init_FreeType(&library)) == 0) library_.reset(library, FT_Done_FreeType);
}

std::shared_ptr<FaceFile> FaceCache::Open(const std::string& path, int index) {
  auto key = std::make_pair(path, index);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  if (!library_ || index < 0) return nullptr;
  FT_Face face = nullptr;
  // Counted before the attempt, so failed opens count and cache hits do not.
  ++facesOpened_;
  if (OrThrowOutOfMemory(FT_New_Face(library_.get(), path.c_str(), index, &face)) != 0 || !face) {
    if (TooLargeForMemory(path)) throw std::bad_alloc();
    return nullptr;
  }
  // A face without a Unicode charmap, such as some symbol fonts, falls back to its first one.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0) {
    FT_Set_Charmap(face, face->charmaps[0]);
  }
  std::shared_ptr<FaceFile> file;
  try {
    file = std::make_shared<FaceFile>(library_, face, path, index);
  } catch (const std::bad_alloc&) {
    // No FaceFile exists yet to close the face, so it is closed here.
    FT_Done_Face(face);
    throw;
  }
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
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    it = it->first.first == path ? faces_.erase(it) : std::next(it);
  }
}

}  // namespace tw::text
