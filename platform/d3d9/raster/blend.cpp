// Output merging; see blend.h.
#include "d3d9/raster/blend.h"

#include <algorithm>
#include <cstring>

#include "d3d9/raster/color_math.h"

namespace tw::d3d::raster {
namespace {

// The factor word (four 8-bit factors) for a source and a destination pixel.
template <Blend B>
inline uint32_t Factor(uint32_t s, uint32_t d, uint32_t constant) {
  // Multiplying an alpha by 0x01010101 repeats it in all four bytes: 0x80 becomes 0x80808080.
  // SrcAlphaSat repeats over the three colour bytes only and fixes the alpha factor at 255.
  uint32_t as = s >> 24, ad = d >> 24;
  if constexpr (B == Blend::Zero) return 0;
  else if constexpr (B == Blend::One) return 0xFFFFFFFF;
  else if constexpr (B == Blend::SrcColor) return s;
  else if constexpr (B == Blend::InvSrcColor) return ~s;
  else if constexpr (B == Blend::SrcAlpha) return as * 0x01010101u;
  else if constexpr (B == Blend::InvSrcAlpha) return (255 - as) * 0x01010101u;
  else if constexpr (B == Blend::DestAlpha) return ad * 0x01010101u;
  else if constexpr (B == Blend::InvDestAlpha) return (255 - ad) * 0x01010101u;
  else if constexpr (B == Blend::DestColor) return d;
  else if constexpr (B == Blend::InvDestColor) return ~d;
  else if constexpr (B == Blend::SrcAlphaSat) return 0xFF000000u | std::min(as, 255 - ad) * 0x010101u;
  else if constexpr (B == Blend::BlendFactor) return constant;
  else return ~constant;  // InvBlendFactor
}

// Works out factors for a whole chunk, so the choice of blend mode costs one indirect call per
// chunk instead of one per pixel.
template <Blend B>
void Factors(const uint32_t* s, const uint32_t* d, uint32_t constant, int n, uint32_t* out) {
  for (int k = 0; k < n; ++k) out[k] = Factor<B>(s[k], d[k], constant);
}

// Modes without a case, including BothSrcAlpha and BothInvSrcAlpha, fall back to One; ChooseMerge
// replaces those two beforehand when they are the source mode.
BlendFactorFn ChooseFactor(Blend b) {
  switch (b) {
#define TW_CASE(B) case Blend::B: return &Factors<Blend::B>;
    TW_CASE(Zero) TW_CASE(One) TW_CASE(SrcColor) TW_CASE(InvSrcColor) TW_CASE(SrcAlpha) TW_CASE(InvSrcAlpha)
    TW_CASE(DestAlpha) TW_CASE(InvDestAlpha) TW_CASE(DestColor) TW_CASE(InvDestColor) TW_CASE(SrcAlphaSat)
    TW_CASE(BlendFactor) TW_CASE(InvBlendFactor)
#undef TW_CASE
    default: return &Factors<Blend::One>;
  }
}

// Two full products add up to 130050, so the sum is capped at 65025 (255 * 255) before the
// division.
inline uint32_t RoundSat(uint32_t x) { return x >= 65025 ? 255u : Div255(x); }

// The subtract modes compare first because the operands are unsigned and a negative difference
// would wrap. With both factors at 255, 200 minus 100 gives 25500 / 255 = 100.
template <BlendOp Op>
inline uint32_t BlendChannel(uint32_t s, uint32_t d, uint32_t fs, uint32_t fd) {
  if constexpr (Op == BlendOp::Add) return RoundSat(s * fs + d * fd);
  else if constexpr (Op == BlendOp::Subtract) return s * fs > d * fd ? Div255(s * fs - d * fd) : 0u;
  else if constexpr (Op == BlendOp::RevSubtract) return d * fd > s * fs ? Div255(d * fd - s * fs) : 0u;
  else if constexpr (Op == BlendOp::Min) return std::min(s, d);
  else return std::max(s, d);
}

template <BlendOp Op>
inline uint32_t Combine(uint32_t s, uint32_t d, uint32_t fs, uint32_t fd) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= BlendChannel<Op>(Channel(s, shift), Channel(d, shift), Channel(fs, shift), Channel(fd, shift)) << shift;
  return out;
}

// Factors are computed for all f.n pixels, live or not, and only live ones are stored. The chunk
// must not exceed kChunk, the size of the scratch arrays.
template <BlendOp Op>
int MergeGeneral(const BlendState& b, const Fragments& f, uint32_t* row) {
  uint32_t dst[kChunk], fs[kChunk], fd[kChunk];
  for (int k = 0; k < f.n; ++k) dst[k] = row[k] | b.destAlphaFill;
  b.srcFactor(f.color, dst, b.factor, f.n, fs);
  b.dstFactor(f.color, dst, b.factor, f.n, fd);
  int written = 0;
  for (int k = 0; k < f.n; ++k) {
    if (!f.live[k]) continue;
    uint32_t c = Combine<Op>(f.color[k], dst[k], fs[k], fd[k]) | b.forceAlpha;
    // Kept bits come from row, not from dst, so the alpha fill used for reading never leaks into
    // the target.
    row[k] = (c & ~b.keepMask) | (row[k] & b.keepMask);
    ++written;
  }
  return written;
}

// The common source-alpha blend, done directly without factor arrays; masking and alpha handling
// match MergeGeneral.
int MergeSrcAlpha(const BlendState& b, const Fragments& f, uint32_t* row) {
  int written = 0;
  for (int k = 0; k < f.n; ++k) {
    if (!f.live[k]) continue;
    uint32_t c = BlendSrcAlpha(f.color[k], row[k] | b.destAlphaFill) | b.forceAlpha;
    row[k] = (c & ~b.keepMask) | (row[k] & b.keepMask);
    ++written;
  }
  return written;
}

// Stores colours without blending. Groups of four are handled while all are live; the first group
// with a dead pixel ends that loop, and the rest of the chunk goes one pixel at a time.
int MergeOpaque(const BlendState& b, const Fragments& f, uint32_t* row) {
  int written = 0, k = 0;
  const uint32_t keep = b.keepMask, force = b.forceAlpha;
  for (; k + 4 <= f.n; k += 4) {  // four live pixels at a time
    uint32_t live;
    std::memcpy(&live, f.live + k, 4);
    // Compares four flag bytes at once, so a live flag has to be exactly 1 to count here.
    if (live != 0x01010101u) break;
    for (int i = k; i < k + 4; ++i) row[i] = ((f.color[i] | force) & ~keep) | (row[i] & keep);
    written += 4;
  }
  for (; k < f.n; ++k) {
    if (!f.live[k]) continue;
    uint32_t c = f.color[k] | b.forceAlpha;
    row[k] = (c & ~b.keepMask) | (row[k] & b.keepMask);
    ++written;
  }
  return written;
}

}  // namespace

// Updates the state as well as choosing a routine: MergeGeneral calls the factor functions stored
// here, so it needs a state that has been through this call with blending on.
MergeFn ChooseMerge(BlendState& b, bool blend) {
  if (!blend) return &MergeOpaque;
  // The combined modes set both factors and override whatever dst held.
  if (b.src == Blend::BothSrcAlpha) { b.src = Blend::SrcAlpha; b.dst = Blend::InvSrcAlpha; }
  if (b.src == Blend::BothInvSrcAlpha) { b.src = Blend::InvSrcAlpha; b.dst = Blend::SrcAlpha; }
  b.srcFactor = ChooseFactor(b.src);
  b.dstFactor = ChooseFactor(b.dst);
  // Tested after the combined modes are resolved, so BothSrcAlpha reaches the short path too.
  if (b.op == BlendOp::Add && b.src == Blend::SrcAlpha && b.dst == Blend::InvSrcAlpha) return &MergeSrcAlpha;
  switch (b.op) {
    case BlendOp::Subtract: return &MergeGeneral<BlendOp::Subtract>;
    case BlendOp::RevSubtract: return &MergeGeneral<BlendOp::RevSubtract>;
    case BlendOp::Min: return &MergeGeneral<BlendOp::Min>;
    case BlendOp::Max: return &MergeGeneral<BlendOp::Max>;
    default: return &MergeGeneral<BlendOp::Add>;
  }
}

}  // namespace tw::d3d::raster
