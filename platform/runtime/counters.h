// counters: the platform's cost model, always on. Each layer bumps the counters for the work it
// does where a hardware device and driver would do it (draws, state changes, uploads, pixels; GDI
// glyphs, blits, text calls); a bump is one addition, so counting costs nothing a frame would show.
//
// The frame log (TEXTWAYS_COUNTERS) writes one line per frame: a frame is a dispatch to a window
// procedure whose handling presented a back buffer or drew (the gallery's reading of the trace), and
// its line holds the thread CPU time of that dispatch and what every counter grew by during it:
//   frame cpu-us=123 draws=1 primitives=2 ... 
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw::counters {

struct Counters {
  // Direct3D device.
  uint64_t draws = 0;           // Draw*Primitive* calls that drew
  uint64_t primitives = 0;      // their primitive counts
  // Vertices transformed: a non-indexed draw's vertices; an indexed draw's index range, from its
  // smallest index to its largest (each vertex of it once, however often the indices name it,
  // those in the range that no index names included), not its index count nor NumVertices.
  uint64_t vertices = 0;
  uint64_t stateChanges = 0;    // render, stage and sampler states that changed value; texture,
                                // stream, index and FVF bindings that changed
  uint64_t textureCreations = 0;
  uint64_t uploadBytes = 0;     // bytes of locked ranges (not read-only) and of created textures
  // Pixels the rasterizer covered inside the viewport and ran the pixel stages for, whatever the
  // depth and alpha tests then decide (a primitive the alpha test rejects whole included).
  uint64_t pixelsShaded = 0;
  // Of those, the pixels that passed the alpha and depth tests and went through the write mask to
  // the target: under COLORWRITEENABLE 0 they count though no channel changes (their depth is
  // written when ZWRITEENABLE is on).
  uint64_t pixelsWritten = 0;
  uint64_t texelsFetched = 0;   // shaded pixels times the texels their stages sample (4 if linear)
  uint64_t clears = 0;
  uint64_t presents = 0;
  // GDI and the text layer.
  uint64_t glyphsRasterized = 0;  // glyph images made by the font engine
  uint64_t glyphsCached = 0;      // glyph images taken from its cache
  uint64_t gdiPixelsBlitted = 0;  // destination pixels a blit wrote
  uint64_t gdiPixelsFilled = 0;   // destination pixels fills and shapes wrote, and the visible
                                  // boxes of the glyph masks text blended (GDI's own pixel work)
  uint64_t textCalls = 0;         // TextOut, ExtTextOut, DrawText (not DT_CALCRECT)
  uint64_t gdiDraws = 0;          // fills, shapes and blits

  Counters operator-(const Counters& earlier) const;
  // Something was drawn or presented: the dispatch that did it made a frame.
  bool MarksFrame() const;
};

// One named field, in the order the log writes them.
struct Field {
  const char* name;
  uint64_t Counters::*member;
};
const std::vector<Field>& Fields();

// The process's counters, which the layers bump on their hot paths (an inline reference to one
// object, so a bump costs one add).
namespace detail {
extern constinit Counters current;
}  // namespace detail
inline Counters& Current() { return detail::current; }
// Zeroes the counters and forgets the frame log's starting point (tests).
void Reset();

// Opens the frame log; an empty path turns it off. False when the file cannot be opened.
bool Open(const std::string& path);
bool Logging();
// Called after every dispatch to a window procedure with the thread CPU time it took: writes a
// frame line when the counters show a frame since the previous dispatch.
void EndDispatch(int64_t cpuMicroseconds);
// Closes the log; false when a line could not be written, and Problem() then says what failed.
bool Close();
std::string Problem();

}  // namespace tw::counters
