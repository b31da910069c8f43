// FaceChoice: a face the mapper picked (from fontconfig or a private font file), before it is
// opened: where it is, the family it reports and the style it has.
#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

namespace tw::text {

struct FaceChoice {
  std::string path;
  int index = 0;
  std::u16string family;          // the name GetTextFace reports
  int fcWeight = FC_WEIGHT_REGULAR;
  int fcSlant = FC_SLANT_ROMAN;
  std::shared_ptr<FcCharSet> charset;  // the characters it covers; may be null (unknown)

  bool IsBold() const { return fcWeight >= FC_WEIGHT_DEMIBOLD; }
  bool IsItalic() const { return fcSlant != FC_SLANT_ROMAN; }
  bool Covers(char32_t codePoint) const {
    return !charset || FcCharSetHasChar(charset.get(), codePoint);
  }
};

// A shared copy of a fontconfig character set.
inline std::shared_ptr<FcCharSet> ShareCharSet(FcCharSet* set) {
  if (!set) return nullptr;
  return std::shared_ptr<FcCharSet>(FcCharSetCopy(set), FcCharSetDestroy);
}

}  // namespace tw::text
