// The programs as the gallery shows them (programs/programs.def): grouped by technique, with what
// to do to each.
#pragma once

#include <string>
#include <vector>

#include "programs/program_settings.h"

namespace gallery {

using ::ReferenceText;

struct ProgramEntry : GalleryDescription {
  std::string name;
  std::string executable;         // in build/bin; empty: the program's name
  std::vector<std::string> args;  // its arguments
};

const std::vector<ProgramEntry>& Programs();
// The groups in sheet order: as they first appear in the list.
const std::vector<std::string>& Groups();

}  // namespace gallery
