// Texture sampling; see sampler.h.
#include "d3d9/raster/sampler.h"

#include <cmath>

#include "d3d9/raster/color_math.h"
#include "d3d9/raster/simd.h"

namespace tw::d3d::raster {
namespace {

// Copies the top bits into the freed low bits, so that the ends of the range stay exact: 0 gives 0
// and 31 gives 248 | 7 = 255, where a plain shift would stop at 248.
constexpr uint32_t Widen5(uint32_t c) { return c << 3 | c >> 2; }
constexpr uint32_t Widen6(uint32_t c) { return c << 2 | c >> 4; }

// One texel of a row as 0xAARRGGBB. x counts texels, not bytes, and is not checked: callers pass
// an index already mapped into the level. The format is a template argument, so the choice costs
// nothing per texel.
template <TexelFormat F>
inline uint32_t Decode(const uint8_t* row, int x) {
  if constexpr (F == TexelFormat::A8R8G8B8) {
    return reinterpret_cast<const uint32_t*>(row)[x];
  } else if constexpr (F == TexelFormat::X8R8G8B8) {
    return reinterpret_cast<const uint32_t*>(row)[x] | 0xFF000000u;
  } else if constexpr (F == TexelFormat::A8) {
    // The colour channels read as 0: a stored 0x80 becomes 0x80000000.
    return uint32_t(row[x]) << 24;
  } else if constexpr (F == TexelFormat::L8) {
    uint32_t l = row[x];
    return 0xFF000000u | l << 16 | l << 8 | l;
  } else {
    uint32_t t = reinterpret_cast<const uint16_t*>(row)[x];
    if constexpr (F == TexelFormat::A4R4G4B4) {
      return WidenA4R4G4B4(t);
    } else if constexpr (F == TexelFormat::X4R4G4B4) {
      return WidenA4R4G4B4(t) | 0xFF000000u;
    } else if constexpr (F == TexelFormat::R5G6B5) {
      return Pack(255, Widen5(t >> 11), Widen6((t >> 5) & 63), Widen5(t & 31));
    } else {
      // A1R5G5B5 and X1R5G5B5 share the colour layout; the one alpha bit becomes 0 or 255, and
      // X1R5G5B5 ignores it.
      uint32_t a = F == TexelFormat::A1R5G5B5 ? ((t >> 15) ? 255u : 0u) : 255u;
      return Pack(a, Widen5((t >> 10) & 31), Widen5((t >> 5) & 31), Widen5(t & 31));
    }
  }
}

// Maps a texel index to one inside [0, size), or -1 for the border colour.
template <TextureAddress A>
inline int MapIndex(int i, int size) {
  if constexpr (A == TextureAddress::Wrap) {
    // The unsigned compare rejects negative indices and those past the end in one test, sparing
    // indices already inside the division below.
    if (unsigned(i) < unsigned(size)) return i;
    int m = i % size;
    // The remainder takes the sign of i: for size 4, -1 % 4 is -1, which becomes texel 3.
    return m < 0 ? m + size : m;
  } else if constexpr (A == TextureAddress::Clamp) {
    return i < 0 ? 0 : i >= size ? size - 1 : i;
  } else if constexpr (A == TextureAddress::Mirror) {
    int period = 2 * size;
    int m = i % period;
    if (m < 0) m += period;
    // The second half of the period runs backwards, so the edge texel appears twice in a row: for
    // size 4, index 4 gives 8 - 1 - 4 = 3, and index -1 becomes 7, then 0.
    return m < size ? m : period - 1 - m;
  } else if constexpr (A == TextureAddress::Border) {
    return i < 0 || i >= size ? -1 : i;
  } else {  // MirrorOnce
    // -1 reflects to 0 and -2 to 1; for size 4, -6 reflects to 5 and is then held at 3.
    int m = i < 0 ? -1 - i : i;
    return m >= size ? size - 1 : m;
  }
}

// Texel-space coordinate limited so that its floor fits an int (NaN becomes the lower limit).
inline double Limit(double t) {
  constexpr double kMax = 1 << 28;
  // Negated so that NaN, which fails every ordered compare, returns here; converting it to int
  // would be undefined.
  if (!(t > -kMax)) return -kMax;
  return t < kMax ? t : kMax;
}

// floor(Limit(t)) as an int.
inline int FloorIndex(double t) {
  t = Limit(t);
  int i = int(t);
  // The conversion truncates towards zero, so a negative fraction needs a step down: -0.25
  // converts to 0, which is greater, and gives -1; -2.0 stays -2.
  return i > t ? i - 1 : i;
}

// Nearest-texel sampling: for width 4, u = 0.625 gives 2.5 and so texel 2, while u = 1.0 gives
// index 4, which Wrap maps to 0 and Clamp to 3.
template <TexelFormat F, TextureAddress AU, TextureAddress AV>
void SamplePoint(const TextureLevel& level, const SamplerState& s, const double* u, const double* v, int n,
                 uint32_t* out) {
  const double w = level.width, h = level.height;
  for (int k = 0; k < n; ++k) {
    int x = MapIndex<AU>(FloorIndex(u[k] * w), level.width);
    int y = MapIndex<AV>(FloorIndex(v[k] * h), level.height);
    // A -1 on either axis means border, and is tested before the row address is formed, which
    // would otherwise lie outside the level.
    out[k] = (x < 0 || y < 0) ? s.borderColor : Decode<F>(level.texels + size_t(y) * level.pitchBytes, x);
  }
}

// Blends along u in two texel rows, then blends the two results along v. Under Border, each of the
// four texels is replaced on its own, so the level's edge fades into the border colour.
template <TexelFormat F, TextureAddress AU, TextureAddress AV>
void SampleLinear(const TextureLevel& level, const SamplerState& s, const double* u, const double* v, int n,
                  uint32_t* out) {
  const double w = level.width, h = level.height;
  auto fetch = [&](int x, int y) {
    return (x < 0 || y < 0) ? s.borderColor : Decode<F>(level.texels + size_t(y) * level.pitchBytes, x);
  };
  for (int k = 0; k < n; ++k) {
    double tu = LinearTexelCoordinate(u[k], w), tv = LinearTexelCoordinate(v[k], h);
    int iu = FloorIndex(tu), iv = FloorIndex(tv);
    double fu = iu, fv = iv;
    // The weights run from 0 to 256 inclusive: a fraction of 0.999 rounds up to 256, which
    // LerpTexels takes as the second texel alone.
    uint32_t wu = uint32_t((tu - fu) * 256.0 + 0.5), wv = uint32_t((tv - fv) * 256.0 + 0.5);
    // The neighbour is addressed separately: for width 4 and iu = 3, x1 is 0 under Wrap and 3
    // under Clamp. The coordinate's limit keeps iu + 1 from overflowing.
    int x0 = MapIndex<AU>(iu, level.width), x1 = MapIndex<AU>(iu + 1, level.width);
    int y0 = MapIndex<AV>(iv, level.height), y1 = MapIndex<AV>(iv + 1, level.height);
    uint32_t top = LerpTexels(fetch(x0, y0), fetch(x1, y0), wu);
    uint32_t bottom = LerpTexels(fetch(x0, y1), fetch(x1, y1), wu);
    out[k] = LerpTexels(top, bottom, wv);
  }
}

// Together with ChooseU, turns run-time addressing modes into template arguments, so the chosen
// routine has no switch per pixel.
template <TexelFormat F, TextureAddress AU>
SampleFn ChooseV(TextureAddress av, bool linear) {
  switch (av) {
#define TW_CASE(A)                                                                 \
  case TextureAddress::A:                                                          \
    return linear ? &SampleLinear<F, AU, TextureAddress::A> : &SamplePoint<F, AU, TextureAddress::A>;
    TW_CASE(Wrap) TW_CASE(Mirror) TW_CASE(Clamp) TW_CASE(Border) TW_CASE(MirrorOnce)
#undef TW_CASE
  }
  // An addressing value outside the enumeration samples as Wrap, as in ChooseU and
  // PointTexelIndex.
  return linear ? &SampleLinear<F, AU, TextureAddress::Wrap> : &SamplePoint<F, AU, TextureAddress::Wrap>;
}

template <TexelFormat F>
SampleFn ChooseU(TextureAddress au, TextureAddress av, bool linear) {
  switch (au) {
    case TextureAddress::Mirror: return ChooseV<F, TextureAddress::Mirror>(av, linear);
    case TextureAddress::Clamp: return ChooseV<F, TextureAddress::Clamp>(av, linear);
    case TextureAddress::Border: return ChooseV<F, TextureAddress::Border>(av, linear);
    case TextureAddress::MirrorOnce: return ChooseV<F, TextureAddress::MirrorOnce>(av, linear);
    default: return ChooseV<F, TextureAddress::Wrap>(av, linear);
  }
}

template <TexelFormat F>
void Gather(const TextureLevel& level, const int* x, const int* y, int n, uint32_t* out) {
  const size_t pitch = size_t(level.pitchBytes);
  // Since y runs monotonically, equal first and last values mean every value between is equal too;
  // n > 0 guards the reads of y.
  if (n > 0 && y[0] == y[n - 1]) {  // monotonic: one texel row
    const uint8_t* row = level.texels + size_t(y[0]) * pitch;
    for (int k = 0; k < n; ++k) out[k] = Decode<F>(row, x[k]);
    return;
  }
  for (int k = 0; k < n; ++k) out[k] = Decode<F>(level.texels + size_t(y[k]) * pitch, x[k]);
}

void SampleWhite(const TextureLevel&, const SamplerState&, const double*, const double*, int n, uint32_t* out) {
  for (int k = 0; k < n; ++k) out[k] = 0xFFFFFFFFu;
}

}  // namespace

// Uses the same floor and mapping as SamplePoint, so indices worked out ahead name the same
// texels. For t = 4.5 and size 4: Wrap gives 0, Mirror and Clamp 3, Border -1.
int PointTexelIndex(TextureAddress address, double t, int size) {
  const int i = FloorIndex(t);
  switch (address) {
    case TextureAddress::Wrap: return MapIndex<TextureAddress::Wrap>(i, size);
    case TextureAddress::Mirror: return MapIndex<TextureAddress::Mirror>(i, size);
    case TextureAddress::Clamp: return MapIndex<TextureAddress::Clamp>(i, size);
    case TextureAddress::Border: return MapIndex<TextureAddress::Border>(i, size);
    case TextureAddress::MirrorOnce: return MapIndex<TextureAddress::MirrorOnce>(i, size);
  }
  return MapIndex<TextureAddress::Wrap>(i, size);
}

int TexelBytes(TexelFormat format) {
  switch (format) {
    case TexelFormat::A8R8G8B8: case TexelFormat::X8R8G8B8: return 4;
    case TexelFormat::R5G6B5: case TexelFormat::X1R5G5B5: case TexelFormat::A1R5G5B5:
    case TexelFormat::A4R4G4B4: case TexelFormat::X4R4G4B4: return 2;
    case TexelFormat::A8: case TexelFormat::L8: return 1;
  }
  return 0;
}

uint32_t ReadTexel(const TextureLevel& level, int x, int y) {
  const uint8_t* row = level.texels + size_t(y) * level.pitchBytes;
  switch (level.format) {
    case TexelFormat::A8R8G8B8: return Decode<TexelFormat::A8R8G8B8>(row, x);
    case TexelFormat::X8R8G8B8: return Decode<TexelFormat::X8R8G8B8>(row, x);
    case TexelFormat::R5G6B5: return Decode<TexelFormat::R5G6B5>(row, x);
    case TexelFormat::X1R5G5B5: return Decode<TexelFormat::X1R5G5B5>(row, x);
    case TexelFormat::A1R5G5B5: return Decode<TexelFormat::A1R5G5B5>(row, x);
    case TexelFormat::A4R4G4B4: return Decode<TexelFormat::A4R4G4B4>(row, x);
    case TexelFormat::A8: return Decode<TexelFormat::A8>(row, x);
    case TexelFormat::X4R4G4B4: return Decode<TexelFormat::X4R4G4B4>(row, x);
    case TexelFormat::L8: return Decode<TexelFormat::L8>(row, x);
  }
  return 0xFFFFFFFFu;
}

// Returns null for an unknown format, where ChooseSampler falls back to white, so the result needs
// a check before it is called.
GatherFn ChooseGather(TexelFormat format) {
  switch (format) {
#define TW_CASE(F) \
  case TexelFormat::F: return &Gather<TexelFormat::F>;
    TW_CASE(A8R8G8B8) TW_CASE(X8R8G8B8) TW_CASE(R5G6B5) TW_CASE(X1R5G5B5) TW_CASE(A1R5G5B5)
    TW_CASE(A4R4G4B4) TW_CASE(A8) TW_CASE(X4R4G4B4) TW_CASE(L8)
#undef TW_CASE
  }
  return nullptr;
}

// The routine is tied to the level's format and both addressing modes; if one changes, it must be
// chosen again. Size, pitch and border colour are read on each call.
SampleFn ChooseSampler(const TextureLevel& level, const SamplerState& sampler, TextureFilter filter) {
  // An unusable level reads as opaque white. Rejecting empty sizes here also keeps MapIndex from
  // dividing by zero under Wrap and Mirror.
  if (!level.texels || level.width <= 0 || level.height <= 0 || TexelBytes(level.format) == 0) return &SampleWhite;
  bool linear = filter != TextureFilter::Point && filter != TextureFilter::None;
  TextureAddress au = sampler.addressU, av = sampler.addressV;
  switch (level.format) {
#define TW_CASE(F) \
  case TexelFormat::F: return ChooseU<TexelFormat::F>(au, av, linear);
    TW_CASE(A8R8G8B8) TW_CASE(X8R8G8B8) TW_CASE(R5G6B5) TW_CASE(X1R5G5B5) TW_CASE(A1R5G5B5)
    TW_CASE(A4R4G4B4) TW_CASE(A8) TW_CASE(X4R4G4B4) TW_CASE(L8)
#undef TW_CASE
  }
  return &SampleWhite;
}

}  // namespace tw::d3d::raster
