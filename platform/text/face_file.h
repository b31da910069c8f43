// FaceFile: one opened FreeType face (a file and the index of the face inside it) with the Unicode
// charmap selected. Closed when the last holder lets go; it keeps its FreeType library open
// until then.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <new>
#include <string>

namespace tw::text {

// A FreeType result, except that running out of memory throws std::bad_alloc.
inline FT_Error OrThrowOutOfMemory(FT_Error error) {
  if (error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
  return error;
}

class FaceFile {
 public:
  FaceFile(std::shared_ptr<FT_LibraryRec_> library, FT_Face face, std::string path, int index)
      : library_(std::move(library)), face_(face), path_(std::move(path)), index_(index) {}
  ~FaceFile() { FT_Done_Face(face_); }
  FaceFile(const FaceFile&) = delete;
  FaceFile& operator=(const FaceFile&) = delete;

  FT_Face Face() const { return face_; }
  const std::string& Path() const { return path_; }
  int Index() const { return index_; }
  // The face's glyph for the character, 0 when it has none.
  unsigned GlyphIndex(char32_t codePoint) const { return FT_Get_Char_Index(face_, codePoint); }

 private:
  std::shared_ptr<FT_LibraryRec_> library_;  // released after the face is done
  FT_Face face_;
  std::string path_;
  int index_;
};

}  // namespace tw::text
