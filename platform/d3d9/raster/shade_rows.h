// Rows of texels to target pixels for the textured fast path: OR in fixed bits, modulate by a
// constant, alpha test against an interval, blend SrcAlpha/InvSrcAlpha over the destination, store. Bit for bit color_math.h's
// Modulate and BlendSrcAlpha. ChooseShadeRow returns the widest variant the instruction-set
// level allows (simd.h: AVX2, else SSE2 blocks, else plain code). The A4R4G4B4 variants read 16-bit texels in place
// and widen each 4-bit channel c to c * 17 first, as sampling that format does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::d3d::raster {

struct RowShade {
  uint32_t modulate = 0xFFFFFFFF;  // the multiplier (used by the modulating variants)
  uint32_t texelOr = 0;            // ORed into every texel first
  uint32_t destOr = 0;             // ORed into destination reads (blending variants)
  uint32_t storeOr = 0;            // ORed into every stored pixel
  int alphaLo = 0, alphaHi = 255;  // the alpha test passes alphaLo <= alpha <= alphaHi (testing variants)
  // Each row's pixels continue to a whole block of eight past n (the target row is that wide) and
  // no other thread writes them meanwhile: a row's last block is read and written back whole,
  // its pixels past n as they were. A masked store costs several times a plain one on some
  // processors.
  bool wholeLastBlock = false;
  // Which of the shading shortcuts (shortcuts.h: PlainShade, TailPairs, ClearRuns, CopyRows,
  // NonZeroAlpha) the routines may take, and the pixels each took, counted into taken[shortcut]
  // (when not null).
  uint32_t shortcuts = ~0u;
  uint64_t* taken = nullptr;
};

// Returns the number of pixels stored (those passing the alpha test).
using ShadeRowFn = int (*)(const uint32_t* texels, uint32_t* out, int n, const RowShade& r);

// Rows of n A4R4G4B4 texels to rows of n pixels, each next row `texelPitch` texels and `outPitch`
// pixels further on.
using ShadeRow16Fn = int (*)(const uint16_t* texels, size_t texelPitch, uint32_t* out, size_t outPitch, int n,
                             int rows, const RowShade& r);

// The same over 32-bit texels, what ShadeRowFn does to each row.
using ShadeRows32Fn = int (*)(const uint32_t* texels, size_t texelPitch, uint32_t* out, size_t outPitch, int n,
                              int rows, const RowShade& r);

// A routine's shading of one RowShade decided once for many calls that differ only in their rows
// and in RowShade::wholeLastBlock (PrepareShadeRows): the variant its routine would take (the
// shortcuts it would count for every pixel) and, at the AVX2 level, that variant's lane constants.
// ShadePrepared then does what the routine does with that RowShade, counts included, paying only
// for the rows. What it keeps is a function of the RowShade given and the routine alone: prepare
// again whenever either changes.
struct PreparedShade;
using ShadePreparedFn = int (*)(const void* texels, size_t texelPitch, uint32_t* out, size_t outPitch, int n,
                                int rows, const PreparedShade& s, bool wholeLastBlock);
struct PreparedShade {
  alignas(32) unsigned char lanes[320];  // the AVX2 variant's constants (shade_rows.cpp's Lanes)
  ShadePreparedFn whole = nullptr;       // for a call whose wholeLastBlock is true
  ShadePreparedFn masked = nullptr;      // ... false
  int counted = -1;                      // the shortcut counted for each call's pixels, or -1
  ShadeRows32Fn rows32 = nullptr;        // the routine (below the AVX2 level, called as it is)
  ShadeRow16Fn rows16 = nullptr;
  RowShade shade;                        // the RowShade prepared for
};
// One of rows32 (over 32-bit texels) or rows16 (over A4R4G4B4 texels), as Choose* gave it, is null.
void PrepareShadeRows(ShadeRows32Fn rows32, ShadeRow16Fn rows16, const RowShade& r, PreparedShade* s);
// What s's routine returns for rows of its texels (uint32_t or uint16_t) with s's RowShade, its
// wholeLastBlock as given.
inline int ShadePrepared(const PreparedShade& s, const void* texels, size_t texelPitch, uint32_t* out,
                         size_t outPitch, int n, int rows, bool wholeLastBlock) {
  return (wholeLastBlock ? s.whole : s.masked)(texels, texelPitch, out, outPitch, n, rows, s, wholeLastBlock);
}

ShadeRowFn ChooseShadeRow(bool modulate, bool blend, bool alphaTest);
ShadeRow16Fn ChooseShadeRowA4R4G4B4(bool modulate, bool blend, bool alphaTest);
ShadeRows32Fn ChooseShadeRows(bool modulate, bool blend, bool alphaTest);
// The variants below AVX2 (SSE2 blocks, or plain code at the scalar level).
ShadeRowFn PortableShadeRow(bool modulate, bool blend, bool alphaTest);
ShadeRow16Fn PortableShadeRowA4R4G4B4(bool modulate, bool blend, bool alphaTest);
ShadeRows32Fn PortableShadeRows(bool modulate, bool blend, bool alphaTest);

}  // namespace tw::d3d::raster
