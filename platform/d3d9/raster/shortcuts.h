// The shortcuts below the plans: every choice, other than the plan (plan.h), that draws a
// primitive's pixels by a quicker way than the plain form of its plan. Each gives the plain form's
// pixels bit for bit, is decided in one place (named below), counts the pixels it drew beside the
// plans' counts (Rasterizer::PixelsByShortcut), and can be turned off on its own. Forcing the
// general plan turns every one of them off.
#pragma once

#include <cstdint>
#include <string>

namespace tw::d3d::raster {

enum class Shortcut : uint8_t {
  // Setup (triangle_setup.cpp).
  RectangleFit,  // two triangles that split an axis-aligned rectangle drawn as it (DrawRectangle)
  DrawLikeLast,  // a rectangle shaped like its draw's last keeps that one's setup (DrawLikeLast)
  RunPlanes,     // a rectangle whose z, rhw and colours are the last one's keeps its planes and plan
  WholeTexels,   // a linear filter whose every pixel centre lands on a texel centre point samples
  // The device (pending_clear.h): a clear of whole rows waits, its colour written where drawn over
  // or at Present, and not into every pixel at once.
  PendingClear,
  // The textured plans' rows (textured_rows.h: ChooseTexturedPath and its predicates).
  InPlaceRows,       // texel for pixel 32-bit rows: the texels read in place
  TexelRowRuns,      // texel for pixel A4R4G4B4 rows reading one texel row after another: one call
  ConsecutiveRows,   // an axis-aligned rectangle's rows reading consecutive texel rows: one call
  ConsecutiveBound,  // ... known from the first and last rows' sums on a power-of-two height
  AxisColumns,       // scaled and axis-aligned: the texel columns found once for every row (and kept for
                     // the next call of the same u plane, width, row ends and reading)
  FilteredRowCache,  // filtered along rows and columns: each texel row filtered once for its rows
  FilterNearTexels,  // eight filtered pixels within eight texels of a row: loaded once, permuted
  // The shading of texel rows (shade_rows.cpp).
  WholeLastBlock,    // a row's last block of eight read and written back whole, not through a mask
  PlainShade,        // nothing ORed in and the multiplier's alpha 255: the plain variant of the rows
  TailPairs,         // two rows' last 1 to 4 pixels shaded as one block of eight
  ClearRuns,         // a block of eight texels of alpha 0 under an alpha test that needs more: skipped
  CopyRows,          // rows neither modulated, blended, tested nor ORed: copied
  // Setup again (triangle_setup.cpp: OnGlyphGrid), after the others so that their numbers stay.
  GlyphCells,  // a rectangle shaped like the last (DrawLikeLast) with its corners on the half-pixel
               // grid, texel for pixel from whole texels of a power-of-two texture: its planes
               // known without fitting, its texel column and row without judging, and its rows
               // shaded by the ConsecutiveRows path straight away
  // The shading of texel rows again (shade_rows.cpp).
  NonZeroAlpha,  // blended rows under an alpha test that passes every alpha but 0, nothing ORed into the
                 // texels, the target's alpha kept or set: the test read from the (modulated) texels'
                 // zero bytes, its failing pixels blended to what they were
};
inline constexpr int kShortcutCount = 19;
constexpr uint32_t Bit(Shortcut s) { return uint32_t(1) << int(s); }
inline constexpr uint32_t kAllShortcuts = (uint32_t(1) << kShortcutCount) - 1;

const char* ShortcutName(Shortcut s);
// The shortcut of that name (as ShortcutName gives it); false when there is none.
bool ShortcutByName(const std::string& name, Shortcut* out);
// "RectangleFit, DrawLikeLast, ...", for messages.
std::string ShortcutNames();

// Turns a shortcut on or off from now on (process-wide; a compiled state keeps what it read until
// the next).
void EnableShortcut(Shortcut s, bool on);
void EnableShortcuts(uint32_t mask);  // bit i: Shortcut(i) on
// The shortcuts on: those enabled, or none while the general plan is forced.
uint32_t ShortcutsOn();
inline bool ShortcutOn(Shortcut s) { return (ShortcutsOn() >> int(s)) & 1; }

}  // namespace tw::d3d::raster
