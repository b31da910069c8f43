// The textured plans' rows (Plan::Textured and its modulating and blending forms): an affine
// texture, point sampled or linearly filtered, with a constant diffuse colour and an interval
// alpha test. TexturedRows shades a rectangle's rows, TexturedSpan one row, by one of the paths
// below, which ChooseTexturedPath picks: the one place they are chosen. Each path has its
// precondition as a named predicate, shades what it can and hands every run it cannot (one that
// needs the sampler's addressing) to prim.fallback; each gives the general plan's pixels.
#pragma once

#include "d3d9/raster/pixel_pipeline.h"

namespace tw::d3d::raster {

enum class TexturedPath : uint8_t {
  Fallback,          // steps too large for 32.32 fixed point texel coordinates: every row prim.fallback's
  FilteredRowCache,  // linear, along rows and columns: filtered texel rows kept for the rows that read them
  FilteredRuns,      // linear: the general plan's coordinates and weights in runs of kChunk pixels
  ConsecutiveRows,   // texel for pixel, one texel column, rows reading consecutive texel rows: one call
  OneColumnRows,     // texel for pixel, one texel column: each row's texel row found alone
  AxisColumns,       // scaled and axis-aligned: the texel columns found once, each row's texel row once
  ScaledRuns,        // scaled: each run's texel indices from the general plan's coordinates
  InPlaceEachRow,    // texel for pixel: each row checked and read in place, or by ScaledRuns
};
inline constexpr int kTexturedPathCount = 8;
const char* TexturedPathName(TexturedPath path);

// The path TexturedRows takes for rows top <= y < bottom, x0 <= x < x1 of a prepared primitive
// of a textured plan.
TexturedPath ChooseTexturedPath(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0, int x1);

// The paths' preconditions, in the order ChooseTexturedPath tries them.
// The texel steps along a row and the row's length fit the 32.32 fixed point coordinates.
bool FitsFixedPoint(const PixelPipeline& p, const Primitive& prim, int x0, int x1);
// The stage's chosen filter is linear and does not read whole texels.
bool FiltersLinearly(const PixelPipeline& p, const Primitive& prim);
// Linear over 32-bit texels at the AVX2 level, u the same on every row and v along each, two rows
// or more of at most 4,096 pixels (and the shortcut on).
bool CachesFilteredRows(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0, int x1);
// A texel a pixel along rows, exactly (u stepping by 1 / width, a power of two; v the same along
// them), of 32-bit (InPlaceRows on) or A4R4G4B4 (TexelRowRuns on) texels read in place.
bool ReadsTexelForPixel(const PixelPipeline& p, const Primitive& prim);
// ... axis-aligned, every row's pixels reading one run of one texel row inside the texture.
bool ReadsOneTexelColumn(const PixelPipeline& p, const Primitive& prim, int top, int x0, int x1);
// ... and rows top to bottom read the texel rows one after another, all inside (ConsecutiveRows on).
bool ReadsConsecutiveTexelRows(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0, int x1);
// Axis-aligned, rows of at most 2,048 pixels (AxisColumns on), and not one texel column read in
// place (ReadsOneTexelColumn, tried before).
bool ScalesAlongAxes(const PixelPipeline& p, const Primitive& prim, int x0, int x1);

// Whether rows top <= y < top + rows read the texel rows first, first + 1, ... in turn: for each,
// floor((c + d * y) * size) is first + (y - top), as the per-row sums compute it; `first` is that
// of row top. With `bound`, ConsecutiveBoundHolds may answer first.
bool ConsecutiveTexelRows(double c, double d, double size, int top, int rows, double first, bool bound);
// The ConsecutiveBound shortcut: true only when, on a power-of-two size with d * size exactly 1,
// the first and last rows' sums show every row inside its texel row without the others' sums.
bool ConsecutiveBoundHolds(double c, double d, double size, int top, int rows, double first);

// The ConsecutiveRows path for rows top <= y < bottom, x0 <= x < x1 of a prepared primitive of a
// textured plan (not DepthTested) whose ChooseTexturedPath is known to be ConsecutiveRows, row top
// reading texel row `row` from texel column `column` on: what TexturedRows does for it, counts
// included, without choosing. For a glyph cell shown texel for pixel exactly (Shortcut::GlyphCells).
void ConsecutiveTexelRowsKnown(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0, int x1,
                               int column, int row);

// ConsecutiveTexelRowsKnown in two parts, for a run of primitives that share everything it reads
// but their rows, columns and texels: what it finds from the pipeline and the primitive (the row
// routine, the texture's rows, the rows' settings and what it counts), found once by
// KnownRowsOf, and the shading of one primitive's rows by ShadeKnownRows.
struct KnownRows {
  ShadeRows32Fn rows32 = nullptr;  // the routine over 32-bit texels, or
  ShadeRow16Fn rows16 = nullptr;   // ... over A4R4G4B4 texels
  const uint8_t* texels = nullptr;
  size_t pitchBytes = 0;
  RowShade shade;         // wholeLastBlock found for each call
  // shade prepared for its routine (PrepareShadeRows): the variant and lanes the routine would
  // find on every call. They are a function of the routine and of shade but its wholeLastBlock,
  // and KnownRowsOf prepares them right after it sets both; nothing else writes either but
  // ShadeKnownRows, and only shade.wholeLastBlock, which ShadePrepared takes on each call. So
  // what is kept is the routine's own choice for as long as KnownRows holds: for a glyph run,
  // until the run's shape is found again (a colour of its own, another multiplier, another
  // state), which finds KnownRows, and with it this, again.
  PreparedShade prepared;
  bool wholeLastBlock = false;  // the WholeLastBlock shortcut on
  bool bound = false;     // the ConsecutiveBound shortcut on
  bool pointSample = false;  // prim.pointSample[0]
  Plan plan = Plan::General;
};
// False when prim's plan is not a textured one (ConsecutiveTexelRowsKnown then shades nothing).
bool KnownRowsOf(const PixelPipeline& p, const Primitive& prim, KnownRows* known);
// (known.shade.wholeLastBlock set for the call)
inline void ShadeKnownRows(const PixelPipeline& p, KnownRows& known, int top, int bottom, int x0, int x1, int column,
                           int row) {
  // ConsecutiveRowsPath's one call, RowsOf's settings, and CountRows' counts for the path.
  const int n = x1 - x0, rows = bottom - top;
  RowShade& shade = known.shade;
  shade.wholeLastBlock = known.wholeLastBlock && x1 + 7 <= p.target.pitchPixels;  // see RowsOf
  const uint8_t* texelRow = known.texels + size_t(row) * known.pitchBytes;
  uint32_t* out = p.target.pixels + size_t(top) * p.target.pitchPixels + x0;
  const size_t outPitch = size_t(p.target.pitchPixels);
  const int written =
      known.rows16 ? ShadePrepared(known.prepared, reinterpret_cast<const uint16_t*>(texelRow) + column,
                                   known.pitchBytes / 2, out, outPitch, n, rows, shade.wholeLastBlock)
                   : ShadePrepared(known.prepared, reinterpret_cast<const uint32_t*>(texelRow) + column,
                                   known.pitchBytes / 4, out, outPitch, n, rows, shade.wholeLastBlock);
  const uint64_t own = uint64_t(n) * uint64_t(rows);
  if (known.bound) p.Took(Shortcut::ConsecutiveBound, own);
  p.Took(Shortcut::ConsecutiveRows, own);
  p.Took(known.rows16 ? Shortcut::TexelRowRuns : Shortcut::InPlaceRows, own);
  if (known.pointSample) p.Took(Shortcut::WholeTexels, own);
  p.drawn[int(known.plan)] += uint64_t(written);
}


template <bool Modulate, bool Blend>
void TexturedRows(const PixelPipeline& p, const Primitive& prim, int top, int bottom, int x0, int x1);
template <bool Modulate, bool Blend>
void TexturedSpan(const PixelPipeline& p, const Primitive& prim, int y, int x0, int x1);

}  // namespace tw::d3d::raster
