// FaceProvider: what a realized font asks of the mapper behind it while it renders: faces opened
// through the shared cache, the fallback faces for characters its own face lacks, and the count of
// rendered glyphs.
#pragma once

#include <memory>
#include <vector>

#include "text/face_choice.h"
#include "text/face_file.h"

namespace tw::text {

class FaceProvider {
 public:
  virtual ~FaceProvider() = default;
  // The opened face, shared with every other font that uses it; null when it cannot be opened.
  virtual std::shared_ptr<FaceFile> Open(const FaceChoice& choice) = 0;
  // Faces to take a missing character from, best first, for a font of this style.
  virtual const std::vector<FaceChoice>& Fallbacks(bool bold, bool italic) = 0;
  virtual void CountGlyphRendered() = 0;
};

}  // namespace tw::text
