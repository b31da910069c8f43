// The sixteen programs as the gallery shows them: grouped by technique, with what to do to each.
#pragma once

#include <string>
#include <vector>

namespace gallery {

struct CropRect {
  int x = 0, y = 0, width = 0, height = 0;  // in the window picture (frame included)
};

struct ProgramEntry {
  std::string name;
  std::string group;      // the technique family the sheet groups by
  std::string technique;  // one sentence
  std::string showKey;    // the key that shows more (Space), or empty
  bool wireframe = false; // F1 gives a second picture in wireframe
  CropRect crop;          // where its text is, for the enlarged crop
};

const std::vector<ProgramEntry>& Programs();
// The groups in sheet order.
const std::vector<std::string>& Groups();

}  // namespace gallery
