// PixelRows: the row fill of Clear. Present's masked row copies are raster/simd.h's.
#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>

namespace tw::d3d {

// out[0..n) = value, through the C library's wide fill (wchar_t is a 32-bit word here), which
// picks the widest stores the processor has.
inline void FillRow(uint32_t* out, int n, uint32_t value) {
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  if (n > 0) std::wmemset(reinterpret_cast<wchar_t*>(out), static_cast<wchar_t>(value), size_t(n));
}

}  // namespace tw::d3d
