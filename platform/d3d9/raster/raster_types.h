// The rasterizer's vocabulary: modes, vertices, textures, targets and the pipeline state.
//
// Every enum holds Direct3D 9's own numbers (D3DCMP_*, D3DBLEND_*, D3DTOP_*, D3DFMT_*, ...), so
// the device casts its DWORD state values straight into them. The device owns all memory named
// here (texels, render target, depth buffer); the rasterizer only reads or writes through the
// pointers while a call runs and never keeps ownership. Plain data, no Win32 header needed.
#pragma once

#include <cstdint>

namespace tw::d3d::raster {

enum class Topology : uint32_t { PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6 };
enum class FillMode : uint32_t { Point = 1, Wireframe = 2, Solid = 3 };
enum class ShadeMode : uint32_t { Flat = 1, Gouraud = 2, Phong = 3 };  // Phong shades as Gouraud
// D3DCULL_CW removes triangles that run clockwise on screen (y down); the default CCW keeps them.
enum class CullMode : uint32_t { None = 1, CW = 2, CCW = 3 };
enum class CompareFunc : uint32_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

enum class Blend : uint32_t {
  Zero = 1, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha,
  DestColor, InvDestColor, SrcAlphaSat, BothSrcAlpha, BothInvSrcAlpha, BlendFactor, InvBlendFactor,
};
enum class BlendOp : uint32_t { Add = 1, Subtract, RevSubtract, Min, Max };

// Ops past BlendCurrentAlpha (premodulate, bump mapping, dot product, multiply-add, lerp) are not
// implemented and combine as SelectArg1.
enum class TextureOp : uint32_t {
  Disable = 1, SelectArg1, SelectArg2, Modulate, Modulate2x, Modulate4x, Add, AddSigned,
  AddSigned2x, Subtract, AddSmooth, BlendDiffuseAlpha, BlendTextureAlpha, BlendFactorAlpha,
  BlendTextureAlphaPM, BlendCurrentAlpha,
};

// Stage arguments are D3DTA_* values: a source in the low bits plus modifier flags.
namespace TextureArg {
constexpr uint32_t Diffuse = 0, Current = 1, Texture = 2, TFactor = 3, Specular = 4, Temp = 5, Constant = 6;
constexpr uint32_t SelectMask = 0x0F, Complement = 0x10, AlphaReplicate = 0x20;
}  // namespace TextureArg

enum class TextureAddress : uint32_t { Wrap = 1, Mirror, Clamp, Border, MirrorOnce };
// Anisotropic and the quad filters sample as Linear. Only level 0 is sampled, so mipFilter is unused.
enum class TextureFilter : uint32_t { None = 0, Point, Linear, Anisotropic, PyramidalQuad, GaussianQuad };

// D3DFMT_* values. Every format reads as 0xAARRGGBB with 8 bits a channel: narrower channels
// widen by bit replication (4 bits times 17, 5 bits (c << 3 | c >> 2), 6 bits (c << 2 | c >> 4)),
// formats without alpha read alpha 255, A8 reads (0, 0, 0, a) and L8 reads (l, l, l, 255).
enum class TexelFormat : uint32_t {
  A8R8G8B8 = 21, X8R8G8B8 = 22, R5G6B5 = 23, X1R5G5B5 = 24, A1R5G5B5 = 25, A4R4G4B4 = 26,
  A8 = 28, X4R4G4B4 = 30, L8 = 50,
};
// D3DFMT_* values. D24S8 and D24X8 keep depth in the upper 24 bits of a 32-bit word; the low
// byte (stencil or unused) is never changed by drawing.
enum class DepthFormat : uint32_t { D32 = 71, D24S8 = 75, D24X8 = 77, D16 = 80 };

struct Rect { int left = 0, top = 0, right = 0, bottom = 0; };  // half-open: [left, right) x [top, bottom)

// A pre-transformed (D3DFVF_XYZRHW) vertex in target pixels. The device fills what the vertex
// format lacks as Direct3D does: diffuse 0xFFFFFFFF, specular 0, texture coordinates (0, 0).
struct Vertex {
  float x, y, z, rhw;
  uint32_t diffuse;   // 0xAARRGGBB
  uint32_t specular;  // 0xAARRGGBB
  float u, v;         // one texture coordinate set, read by every stage
};

// Level 0 of a texture: rows of pitchBytes bytes, width x height texels of the given format.
struct TextureLevel {
  const uint8_t* texels = nullptr;
  int width = 0, height = 0, pitchBytes = 0;
  TexelFormat format = TexelFormat::A8R8G8B8;
};

struct SamplerState {
  TextureAddress addressU = TextureAddress::Wrap, addressV = TextureAddress::Wrap;
  uint32_t borderColor = 0;
  TextureFilter minFilter = TextureFilter::Point, magFilter = TextureFilter::Point, mipFilter = TextureFilter::None;
};

struct StageState {
  TextureOp colorOp = TextureOp::Disable, alphaOp = TextureOp::Disable;
  uint32_t colorArg1 = TextureArg::Texture, colorArg2 = TextureArg::Current;
  uint32_t alphaArg1 = TextureArg::Texture, alphaArg2 = TextureArg::Current;
  uint32_t constant = 0;  // D3DTSS_CONSTANT; TEMP reads 0 (result registers are not kept)
};

// Everything that decides how a pixel is computed. The defaults are the device's defaults
// (stage 0 modulates texture by diffuse, stage 1 disabled), depth off.
struct PipelineState {
  FillMode fill = FillMode::Solid;
  ShadeMode shade = ShadeMode::Gouraud;
  CullMode cull = CullMode::CCW;
  bool lastPixel = true;  // D3DRS_LASTPIXEL: line primitives draw their end pixel (wireframe edges never do)

  bool zEnable = false, zWrite = true;
  CompareFunc zFunc = CompareFunc::LessEqual;

  bool alphaTest = false;
  CompareFunc alphaFunc = CompareFunc::Always;
  uint8_t alphaRef = 0;

  bool blend = false;
  Blend srcBlend = Blend::One, dstBlend = Blend::Zero;
  BlendOp blendOp = BlendOp::Add;
  uint32_t blendFactor = 0xFFFFFFFF;  // D3DRS_BLENDFACTOR

  uint32_t colorWriteMask = 0xF;  // D3DCOLORWRITEENABLE_*: bit 0 red, 1 green, 2 blue, 3 alpha
  uint32_t textureFactor = 0xFFFFFFFF;
  bool specularEnable = false;  // adds the specular colour after the stages

  StageState stages[2] = {
      {TextureOp::Modulate, TextureOp::SelectArg1, TextureArg::Texture, TextureArg::Current,
       TextureArg::Texture, TextureArg::Current, 0},
      {},
  };
  SamplerState samplers[2];
  const TextureLevel* textures[2] = {nullptr, nullptr};  // null: TEXTURE reads opaque white
};

// 32-bit 0xAARRGGBB pixels. A target without alpha (X8R8G8B8) always gets alpha 255 written and
// reads destination alpha as 255.
struct RenderTarget {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0, pitchPixels = 0;
  bool hasAlpha = true;
};

struct DepthBuffer {
  void* data = nullptr;
  int width = 0, height = 0, pitchBytes = 0;
  DepthFormat format = DepthFormat::D24S8;
};

}  // namespace tw::d3d::raster
