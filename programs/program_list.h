// The rows of programs/programs.def for the tools, tests and benchmarks: each program's name, what
// its settings say about how it makes frames, and its gallery description. (The frame reads the
// rows itself: frame/program_row.h.)
#pragma once

#include <string>
#include <vector>

#include "programs/program_settings.h"

struct ProgramListing {
  std::string name;
  bool paced = false;  // makes frames from a stream of messages (ProgramSettings::Paced)
  bool gated = false;  // its Render asks the pacer's Gate first (RenderForm::Gated)
  int width = 0, height = 0;  // the window's size (ProgramSettings::width, height)
  GalleryDescription gallery;
};

inline const std::vector<ProgramListing>& ProgramList() {
  static const std::vector<ProgramListing> programs = {
#define TW_PROGRAM(name, charset, settings, hooks, declares, gallery)                 \
  {#name, ProgramSettings<TW_PROGRAM_CHAR_##charset>{settings}.Paced(),                \
   ProgramSettings<TW_PROGRAM_CHAR_##charset>{settings}.render == RenderForm::Gated, \
   ProgramSettings<TW_PROGRAM_CHAR_##charset>{settings}.width,                       \
   ProgramSettings<TW_PROGRAM_CHAR_##charset>{settings}.height, GalleryDescription{gallery}},
#include "programs/programs.def"
#undef TW_PROGRAM
  };
  return programs;
}
