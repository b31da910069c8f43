// How a program's text looks against FreeType's own antialiased rendering of the same strings in
// the same face, size and place.
//
// The reference is laid out pen to pen from the font engine's glyphs (the program's pixel
// spacing where its layout adds some) and placed where the program's text lies best (the offset
// within a few pixels of the nominal place with the least error). Within the text's box (the
// reference's ink, two pixels around) each program pixel is read as a coverage: its position
// between the background (the commonest colour there) and the text colour (the commonest colour
// far from it under the reference's ink).
//   coverageError  mean |program coverage - reference coverage| over the box, 0 to 1
//   fringePixels   pixels off the line from background to text colour: key-coloured halos, dark
//                  rims from blending with a black key (antialiasing stays on the line)
//   inkPixels      pixels on that line nearer the text colour than the background
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programs/program_settings.h"
#include "tools/gallery/picture.h"

namespace gallery {

// The text a program shows, as it asks for it.
// The text as the program list describes it (programs/programs.def, GALLERY .text).
using TextSpec = ReferenceText;

struct TextQuality {
  bool valid = false;
  std::string note;   // why there is no figure, when !valid
  double coverageError = 0;
  long fringePixels = 0, inkPixels = 0, referenceInkPixels = 0;
  int offsetX = 0, offsetY = 0;  // where the reference lay best, from the nominal place
  int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;  // window picture pixels
  Picture reference;  // the reference over the program's background, the window's size
  uint32_t background = 0, textColour = 0;  // the colours the coverages are read between
};

// Reference coverage 0..1 over a width x height picture with the text's first cell top-left at
// (x, y): the default lays glyphs pen to pen; another renderer (a shaping one) may stand in.
using ReferenceRenderer = std::function<std::vector<float>(const TextSpec& spec, int width, int height, int x, int y)>;

// A window pixel read as a coverage between the quality's background and text colour (0 to 1).
double CoverageAt(const TextQuality& quality, uint32_t pixel);

// The program's text, or null when it shows none that a reference can be made for.

// Compares `window` (the program's window picture) with the reference of `spec`.
TextQuality MeasureText(const Picture& window, const TextSpec& spec, const ReferenceRenderer& renderer = {});

}  // namespace gallery
