// DeviceCaps: what the software device reports through GetDeviceCaps, from the settings in force
// (TEXTWAYS_CAPS: texture size limits, hardware transform and lighting).
#pragma once

#include <d3d9.h>

namespace tw::d3d {

// Limits a draw call is checked against.
constexpr DWORD kMaxPrimitiveCount = 0xFFFFF;
constexpr DWORD kMaxVertexIndex = 0xFFFFFF;

D3DCAPS9 MakeDeviceCaps(D3DDEVTYPE type);

// Full mip chain length for a width x height texture (down to 1 x 1).
UINT FullMipChain(UINT width, UINT height);

}  // namespace tw::d3d
