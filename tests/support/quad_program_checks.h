// What the quad and glyph programs share in their tests: the script that lets their gated frames
// through, the surface font's metrics as the programs measure them, and the checks every one of a
// family must pass (each program's tests in programs/<name>/tests call them for that program).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quads/quads.h"
#include "tests/support/program_run.h"
#include "textsurface/textsurface.h"

namespace tw::test {

constexpr uint32_t kClearBlue = 0x0000FF;
// Mouse moves 100 ms apart: the pacer's gate lets a frame through for each.
inline constexpr char kFrames[] = "wait 100; move 60 60; wait 100; move 61 60; wait 100; move 62 60; ";
// F1 and two more frames: wireframe.
inline constexpr char kWireframe[] = "key F1; wait 100; move 63 60; wait 100; move 64 60; ";
// The string of the glyph programs' row and pair.
inline constexpr WCHAR kRowText[] = u"퇴근전 커밋!..asFF.고고씽";

// Runs `program` with `script`, then captures the screen; fails the test when it does not run.
Image Capture(const std::string& program, const std::string& script, const std::vector<std::string>& env = {},
              RunResult* result = nullptr);

// The surface font's advances and line height, as the glyph programs measure them.
class GlyphMetrics {
 public:
  GlyphMetrics();
  ~GlyphMetrics();
  int Advance(WCHAR c, RightBearing rule = RightBearing::Counted);
  int LineHeight();
  TextSurface surface;
};

// The extent the quad programs measure for their string with the surface font.
TextExtent MeasuredTextExtent();

// Whether column x holds any pixel other than the clear colour between rows top and bottom (exclusive).
bool ColumnDrawn(const Image& image, int x, int top, int bottom);

// How a glyph program lays out its quads.
enum class GlyphForm {
  Row,   // every glyph, 2 pixels apart
  Pair,  // the first two glyphs side by side, cut from fixed-size cells
  Grid,  // rows broken at the line feeds, 4 pixels between rows
};
// Each glyph quad shows its character's cell of `text` as the program draws it into its surface.
void ExpectEachQuadShowsItsCell(const std::string& program, const WCHAR* text, GlyphForm form);
// F1 leaves the first cell's edges and less than half its pixels.
void ExpectWireframeShowsTheEdgesOfTheFirstCell(const std::string& program);
// Every frame replaces its texture and DIB section; all are gone once the program has ended.
void ExpectManyFramesLeaveNoTextureOrSectionBehind(const std::string& program);
// With vertex or index buffers or their locks failing, only the clear colour shows.
void ExpectOnlyTheClearWithBuffersFailing(const std::string& program);
// Without textures a glyph layout fails before writing quads: the 50 x 50 quad of set-up is drawn
// untextured (white) at the origin, and nothing else.
void ExpectOnlyTheSetUpQuadWithoutTextures(const std::string& program);

}  // namespace tw::test
