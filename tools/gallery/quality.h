// How a program's text looks against FreeType's own rendering of the same text calls.
//
// The reference replays the text calls of the frame the capture shows (a settled one) as the
// trace records them (string, point or rectangle, DrawText format, colour with its alpha, GDI's
// OPAQUE cell and background colour, face, size, weight, italic, in call order, so shadows and
// outlines overlap as drawn) through FreeType directly, in the face the program's request maps
// to, on the program's background colour (the commonest colour of its window). Text drawn into
// the window or its back buffer lies at its own place, give or take a few pixels; text drawn off
// screen (a DIB, a texture) is placed where it lies best against the program's inked box.
// Programs whose frame makes no text call (an atlas built once) and off-screen text that quads
// cut apart are laid out from the program list's description (programs/programs.def) instead:
// `source` says which.
//
// Within each line's box (its reference ink, two pixels around) every program pixel P is compared
// with the reference R composed over the program's own colour under that line (the commonest
// colour there outside the cells it fills: an ellipse or a box under the text is not counted as
// error):
//   coverageError  mean |P - R| over the boxes, as a fraction of the line's text-to-background
//                  distance (the coverage difference where both lie on that line), 0 to 1
//   fringePixels   pixels far off the line from background to text colour where the reference is
//                  not: key-coloured halos, dark rims from blending with a black key
//   inkPixels      program pixels on that line nearer the text colour than the background
//
// A user's text (the technique families on it) is measured against a reference that lays out the
// listed text itself (a shaping one): one box around its ink, the program's pixels read as
// coverages between the background (the commonest colour there) and the text colour (the
// commonest colour far from it under the reference's ink), the reference placed where the
// program's text lies best.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programs/program_settings.h"
#include "tools/gallery/freetype_text.h"
#include "tools/gallery/picture.h"
#include "tools/gallery/text_replay.h"

namespace gallery {

struct LineQuality {
  std::string text;  // UTF-8, the topmost opaque call of the line
  int calls = 0;     // calls drawn in this line's box (a shadow or an outline adds some)
  int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;  // window picture pixels
  double coverageError = 0;
  long fringePixels = 0;
};

struct TextQuality {
  bool valid = false;
  std::string note;    // why there is no figure, when !valid
  std::string source;  // "trace", "trace font, program list layout" or "program list"
  std::string mode;    // the FreeType rendering the figures compare with (ModeName)
  int calls = -1;      // text calls replayed (-1: a listed text's reference, not the trace's calls)
  double coverageError = 0;
  long fringePixels = 0, inkPixels = 0, referenceInkPixels = 0;
  int offsetX = 0, offsetY = 0;  // where the reference lay best, from where it was placed first
  int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;  // all lines' boxes together
  std::vector<LineQuality> lines;
  Picture reference;   // the reference over the program's background, the window's size
  // The same calls in a second rendering mode (1-bit against antialiased, or light hinting); no
  // mode for a listed text's reference.
  std::string secondMode;
  double secondCoverageError = 0;
  Picture secondReference;
  uint32_t background = 0, textColour = 0;  // the colours a listed text's coverages are read between
};

// The face the program's request maps to, as a family name fontconfig finds.
using FaceMapper = std::string (*)(const TracedFont& font);

// Compares `window` (the program's window picture) with the replay of `calls` (or of `listed` where
// the calls cannot be followed to the screen). `inked` is the program's inked box in the window.
TextQuality MeasureText(const Picture& window, const std::vector<TextCall>& calls, const ReferenceText& listed,
                        int inkedX, int inkedY, int inkedWidth, int inkedHeight, FreeTypeText* freetype,
                        FaceMapper mapFace);

// Reference coverage 0..1 over a width x height picture with the text's first cell top-left at (x, y).
using ReferenceRenderer = std::function<std::vector<float>(const ReferenceText& text, int width, int height, int x, int y)>;

// Compares `window` with `render`'s reference of `text`, placed where the program's text lies best
// (within a few pixels of the text's own place). `source` and `mode` name the reference.
TextQuality MeasureText(const Picture& window, const ReferenceText& text, const ReferenceRenderer& render,
                        const std::string& source, const std::string& mode);

// A window pixel read as a coverage between a listed text's background and text colour (0 to 1).
double CoverageAt(const TextQuality& quality, uint32_t pixel);

}  // namespace gallery
