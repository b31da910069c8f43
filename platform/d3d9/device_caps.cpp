/*
 * Builds the capability record a device reports and counts the levels of a full mipmap chain.
 * MakeDeviceCaps starts from a zeroed record and fills in what is offered, taking the texture size
 * limits and the hardware transform bits from the settings and the rest from constants.
 * Device::GetDeviceCaps hands the result to the program as it is, so a value here is a promise the
 * device must keep.
 */
#include "d3d9/device_caps.h"

#include <algorithm>
#include <cstring>

#include "runtime/settings.h"

namespace tw::d3d {

D3DCAPS9 MakeDeviceCaps(D3DDEVTYPE type) {
  const settings::Caps& c = settings::Get().caps;
  D3DCAPS9 caps;
  // A field not assigned below stays 0 and so reads as not offered.
  std::memset(&caps, 0, sizeof caps);
  caps.DeviceType = type;
  caps.AdapterOrdinal = D3DADAPTER_DEFAULT;
  caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                 D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP |
                 D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWRASTERIZATION;
  // A pure device needs hardware vertex processing, so both bits come and go together.
  if (c.hwTnL) caps.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
  caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                           D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
  caps.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_SCISSORTEST;
  caps.ZCmpCaps = caps.AlphaCmpCaps = 0xFF;  // every D3DCMP_* function
  // Fourteen bits cover fifteen modes, as one bit stands for both D3DBLEND_BLENDFACTOR and
  // D3DBLEND_INVBLENDFACTOR.
  caps.SrcBlendCaps = caps.DestBlendCaps = 0x3FFF;  // D3DBLEND_ZERO to D3DBLEND_INVBLENDFACTOR
  caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                   D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  // Any size up to the limits: no power-of-two requirement.
  caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                           D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  caps.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                            D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_MIRRORONCE;
  caps.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP;
  caps.MaxTextureWidth = c.maxTextureWidth;
  caps.MaxTextureHeight = c.maxTextureHeight;
  caps.MaxTextureRepeat = 8192;
  // The larger limit adds no restriction of its own: with limits of 4096 by 2048, a 4096 by 1
  // texture still fits.
  caps.MaxTextureAspectRatio = std::max(c.maxTextureWidth, c.maxTextureHeight);
  caps.MaxAnisotropy = 1;
  caps.MaxVertexW = 1e10f;
  caps.GuardBandLeft = caps.GuardBandTop = -16384.f;
  caps.GuardBandRight = caps.GuardBandBottom = 16384.f;
  caps.FVFCaps = 1;  // one texture coordinate set is read
  // Operation n is bit n - 1, so 16 operations fill the low 16 bits.
  caps.TextureOpCaps = 0xFFFF;  // D3DTOP_DISABLE to D3DTOP_BLENDCURRENTALPHA
  caps.MaxTextureBlendStages = 2;
  caps.MaxSimultaneousTextures = 2;
  caps.MaxPointSize = 1.f;
  caps.MaxPrimitiveCount = kMaxPrimitiveCount;
  caps.MaxVertexIndex = kMaxVertexIndex;
  caps.MaxStreams = 1;
  caps.MaxStreamStride = 255;
  caps.VertexShaderVersion = 0xFFFE0000;  // no vertex shaders
  caps.PixelShaderVersion = 0xFFFF0000;   // no pixel shaders
  caps.MasterAdapterOrdinal = 0;
  caps.AdapterOrdinalInGroup = 0;
  caps.NumberOfAdaptersInGroup = 1;
  caps.NumSimultaneousRTs = 1;
  return caps;
}

UINT FullMipChain(UINT width, UINT height) {
  UINT levels = 1;
  // Odd sizes round down: 300 by 20 goes 300, 150, 75, 37, 18, 9, 4, 2, 1, which is 9 levels. A
  // size of 0 or 1 gives 1.
  for (UINT size = std::max(width, height); size > 1; size >>= 1) ++levels;
  return levels;
}

}  // namespace tw::d3d
