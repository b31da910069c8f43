// Random scenes drawn through the device, each several ways: with every shortcut below the
// rasterizer's plans on, and with the general plan forced, at every instruction-set level the
// processor has. Every way must give the same back buffer, depth buffer and pixel counters, byte
// for byte. A scene is read from bytes (a fuzzer's input, or a seeded generator's): the depth
// format, clears with and without rectangles, a viewport, textures of any size the caps allow in
// every format, every address mode and filter, the render, stage and sampler states, and a few
// draws of every primitive type, rhw other than 1 among them, in solid, wireframe or point fill.
// Shared by the differential fuzz target and the seeded run in the device tests.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "d3d9/device.h"
#include "d3d9/raster/shortcuts.h"
#include "d3d9/raster/simd.h"
#include "runtime/counters.h"

namespace tw::test::differential {

// The scene's bytes, then as many as it reads from a generator seeded by them.
// Two reads never meet as the operands or arguments of one expression, whose order is the
// compiler's to pick: each read is a statement of its own, so every compiler makes the same scene
// of the same bytes.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {
    for (size_t i = 0; i < size; ++i) seed_ = (seed_ ^ data[i]) * 1099511628211ull;
  }
  uint32_t Byte() {
    if (at_ < size_) return data_[at_++];
    seed_ ^= seed_ << 13, seed_ ^= seed_ >> 7, seed_ ^= seed_ << 17;
    return uint32_t(seed_ >> 24) & 0xFF;
  }
  uint32_t Word() {
    const uint32_t b0 = Byte();
    const uint32_t b1 = Byte();
    const uint32_t b2 = Byte();
    const uint32_t b3 = Byte();
    return b0 | b1 << 8 | b2 << 16 | b3 << 24;
  }
  uint32_t Below(uint32_t n) { return n <= 256 ? Byte() % n : Word() % n; }
  bool Chance(uint32_t outOf) { return Below(outOf) == 0; }
  size_t Used() const { return at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  uint64_t seed_ = 14695981039346656037ull;
};

struct Vertex {
  float x, y, z, rhw;
  DWORD diffuse, specular;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
constexpr UINT kWidth = 64, kHeight = 40;

// What a scene left: the back buffer, the depth buffer and what the pixel counters grew by.
struct Picture {
  std::vector<uint32_t> color, depth;
  uint64_t shaded = 0, written = 0;
  bool operator==(const Picture&) const = default;
};

// One way of drawing: the general plan forced or not, at an instruction-set level.
struct Way {
  bool general;
  d3d::raster::Isa isa;
  std::string Name() const { return std::string(general ? "general plan" : "every shortcut") + " at " + IsaName(isa); }
};

inline std::vector<Way> Ways() {
  std::vector<Way> ways;
  for (int level = int(d3d::raster::MachineIsa()); level >= 0; --level)
    for (bool general : {false, true}) ways.push_back({general, d3d::raster::Isa(level)});
  return ways;
}

inline void Switch(const Way& way) {
  d3d::raster::EnableShortcuts(d3d::raster::kAllShortcuts);
  d3d::raster::ForceGeneralPlan(way.general);
  d3d::raster::LimitIsa(way.isa);
}

inline void Restore() {
  d3d::raster::ForceGeneralPlan(false);
  d3d::raster::LimitIsa(d3d::raster::MachineIsa());
}

// The textures of a scene, made once and drawn by every way.
struct Textures {
  IDirect3DTexture9* texture[2] = {nullptr, nullptr};
  UINT width = 1, height = 1;  // stage 0's
  ~Textures() {
    for (IDirect3DTexture9* t : texture)
      if (t) t->Release();
  }
};

inline IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, Bytes& in, uint32_t maxTexels, UINT* width,
                                      UINT* height) {
  static const UINT kSides[] = {1, 2, 3, 4, 5, 7, 8, 13, 16, 31, 32, 64, 100, 128, 256, 512, 1024, 2048, 4096};
  static const D3DFORMAT kFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_R5G6B5,
                                       D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_A8, D3DFMT_L8};
  // Mostly the powers of two up to 64 of glyph atlases and sprites; any size the caps allow.
  const bool small = !in.Chance(4);
  UINT w = small ? 1u << in.Below(7) : kSides[in.Below(19)], h = small ? 1u << in.Below(7) : kSides[in.Below(19)];
  while (uint64_t(w) * h > maxTexels) (w > h ? w : h) /= 2;
  *width = w, *height = h;
  const D3DFORMAT format = kFormats[in.Chance(2) ? in.Below(3) : in.Below(9)];
  IDirect3DTexture9* t = nullptr;
  if (device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr) != D3D_OK) return nullptr;
  D3DLOCKED_RECT locked;
  if (t->LockRect(0, &locked, nullptr, 0) != D3D_OK) return t;
  // Texels from a generator the scene seeds: alpha 0 runs, full alpha and noise.
  uint32_t state = in.Word() | 1;
  const int style = int(in.Below(3));
  auto* bytes = static_cast<uint8_t*>(locked.pBits);
  const UINT rowBytes = std::min<UINT>(UINT(locked.Pitch), w * 4);
  for (UINT y = 0; y < h; ++y)
    for (UINT i = 0; i < rowBytes; ++i) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      uint8_t b = uint8_t(state);
      if (style == 1 && (i + y) % 7 < 3) b = 0;
      if (style == 2) b = (i % 4 == 3) ? 0xFF : b;
      bytes[size_t(y) * UINT(locked.Pitch) + i] = b;
    }
  t->UnlockRect(0);
  return t;
}

inline float Coordinate(Bytes& in, float size) {
  switch (in.Below(6)) {
    case 0: return float(int(in.Below(uint32_t(size) + 8)) - 4);  // on a pixel centre
    case 1: return float(int(in.Below(uint32_t(size) + 8)) - 4) - 0.5f;  // between
    case 2: return float(int(in.Word() % 4000) - 2000) / 8.0f;
    case 3: return float(int(in.Word() % 100000) - 50000) * 1e3f;  // far outside
    default: return float(in.Word() % 65536) / 65536.0f * (size + 8) - 4;
  }
}

inline float TexCoord(Bytes& in) {
  switch (in.Below(5)) {
    case 0: return float(in.Below(33)) / 32.0f;  // texel edges of power-of-two textures
    case 1: return float(int(in.Below(200)) - 100) / 16.0f;
    case 2: return float(in.Word() % 65536) / 65536.0f;
    case 3: return float(int(in.Word() % 2001) - 1000) / 100.0f;
    default: return float(in.Below(9)) / 8.0f;
  }
}

// The vertices of a draw of `count` vertices: at random, or axis-aligned quads (two triangles of
// a list, or a strip) whose texels may lie one to one on the pixels, the shapes the fast plans
// are made for.
inline std::vector<Vertex> Vertices(Bytes& in, D3DPRIMITIVETYPE type, UINT count, const Textures& textures,
                                    bool fastish) {
  std::vector<Vertex> v(count);
  const bool quads = (type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP) && (fastish || !in.Chance(3));
  const float z = float(in.Below(17)) / 16.0f, rhw = !fastish && in.Chance(3) ? float(1 + in.Below(8)) / 4.0f : 1.0f;
  DWORD diffuse = 0xFFFFFFFF;
  if (!in.Chance(2)) {
    diffuse = in.Word();
    if (fastish && in.Chance(2)) diffuse |= 0xFF000000;
  }
  const DWORD specular = in.Word();
  for (Vertex& vertex : v) {
    vertex = {Coordinate(in, kWidth), Coordinate(in, kHeight), z, rhw, diffuse, specular, TexCoord(in), TexCoord(in)};
    if (in.Chance(3)) vertex.z = float(in.Below(33)) / 32.0f - 0.0625f;
    if (in.Chance(4)) vertex.rhw = float(in.Below(16)) / 4.0f;
    if (in.Chance(3)) vertex.diffuse = in.Word();
  }
  if (!quads) return v;
  const UINT per = type == D3DPT_TRIANGLELIST ? 6 : 4;
  for (UINT q = 0; q + per <= count; q += per) {
    const float x0 = float(int(in.Below(kWidth + 8)) - 4) - (in.Chance(2) ? 0.5f : 0.0f);
    const float y0 = float(int(in.Below(kHeight + 8)) - 4) - (in.Chance(2) ? 0.5f : 0.0f);
    // Texel for pixel on stage 0's texture (mostly inside it, as a glyph cell), or scaled, or on
    // another size.
    const bool own = fastish || !in.Chance(4), inside = own && !in.Chance(4);
    const UINT tw = own ? textures.width : 1u << in.Below(8), th = own ? textures.height : 1u << in.Below(8);
    const UINT cw = inside ? std::min<UINT>(tw, 40) : 40, ch = inside ? std::min<UINT>(th, 30) : 30;
    const float w = float(1 + in.Below(cw)), h = float(1 + in.Below(ch));
    const float u0 = inside ? float(in.Below(tw - UINT(w) + 1)) / float(tw) : float(in.Below(64)) / float(tw);
    const float v0 = inside ? float(in.Below(th - UINT(h) + 1)) / float(th) : float(int(in.Below(64)) - 8) / float(th);
    const float scale = inside || in.Chance(2) ? 1.0f : float(1 + in.Below(4)) / 2.0f;
    const float u1 = u0 + w * scale / float(tw), v1 = v0 + h * scale / float(th);
    Vertex tl{x0, y0, z, rhw, diffuse, specular, u0, v0}, tr{x0 + w, y0, z, rhw, diffuse, specular, u1, v0};
    Vertex bl{x0, y0 + h, z, rhw, diffuse, specular, u0, v1}, br{x0 + w, y0 + h, z, rhw, diffuse, specular, u1, v1};
    // One quad in four a near miss of those shapes: a corner a little off the rectangle, the
    // texture sheared across it (v along the rows, or u down the columns), or, in a list, a second
    // triangle over the first one's half again, or over half of it, instead of the other half.
    int second = 0;  // 0: the other half (tl, br, bl); 1: the first's half (tr, br, tl); 2: (tl, tr, bl)
    switch (in.Chance(4) ? in.Below(3) : 3) {
      case 0: {
        Vertex* corners[4] = {&tl, &tr, &bl, &br};
        Vertex& c = *corners[in.Below(4)];
        (in.Chance(2) ? c.x : c.y) += in.Chance(2) ? 0.5f : 1.0f / 256;
        break;
      }
      case 1: {
        const float k = float(1 + in.Below(3));
        if (in.Chance(2)) {
          tr.v += k / float(th), br.v += k / float(th);
        } else {
          bl.u += k / float(tw), br.u += k / float(tw);
        }
        break;
      }
      case 2: second = 1 + int(in.Below(2)); break;
      default: break;
    }
    if (per == 6) {
      const Vertex seconds[3][3] = {{tl, br, bl}, {tr, br, tl}, {tl, tr, bl}};
      const Vertex six[6] = {tl, tr, br, seconds[second][0], seconds[second][1], seconds[second][2]};
      std::copy(six, six + 6, v.begin() + q);
    } else {
      const Vertex four[4] = {tl, tr, bl, br};
      std::copy(four, four + 4, v.begin() + q);
    }
  }
  return v;
}

// Every state the rasterizer reads, each set from the scene (and first to another value, so that
// the device compiles its pipeline again under the way's switches).
inline void SetStates(IDirect3DDevice9* device, Bytes& in, bool withDepth, bool fastish) {
  auto render = [&](D3DRENDERSTATETYPE type, DWORD value) {
    device->SetRenderState(type, value ^ 1);
    device->SetRenderState(type, value);
  };
  static const DWORD kBlends[] = {D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR,
                                  D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA,
                                  D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHASAT,
                                  D3DBLEND_BOTHSRCALPHA, D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_BLENDFACTOR,
                                  D3DBLEND_INVBLENDFACTOR};
  render(D3DRS_FILLMODE, fastish || in.Chance(2) ? DWORD(D3DFILL_SOLID) : in.Chance(2) ? DWORD(D3DFILL_WIREFRAME) : DWORD(D3DFILL_POINT));
  render(D3DRS_SHADEMODE, in.Chance(3) ? DWORD(D3DSHADE_FLAT) : DWORD(D3DSHADE_GOURAUD));
  render(D3DRS_CULLMODE, fastish && !in.Chance(4) ? DWORD(D3DCULL_NONE) : 1 + in.Below(3));
  render(D3DRS_LASTPIXEL, in.Below(2));
  render(D3DRS_ZENABLE, withDepth && !in.Chance(3) ? DWORD(D3DZB_TRUE) : DWORD(D3DZB_FALSE));
  render(D3DRS_ZWRITEENABLE, in.Below(2));
  render(D3DRS_ZFUNC, fastish && in.Chance(2) ? DWORD(D3DCMP_LESSEQUAL) : 1 + in.Below(8));
  render(D3DRS_ALPHATESTENABLE, fastish ? in.Chance(2) : in.Below(2));
  render(D3DRS_ALPHAFUNC, fastish && in.Chance(2) ? DWORD(D3DCMP_GREATEREQUAL) : 1 + in.Below(8));
  render(D3DRS_ALPHAREF, fastish ? in.Below(16) : in.Below(256));
  render(D3DRS_ALPHABLENDENABLE, in.Below(2));
  render(D3DRS_SRCBLEND, fastish ? DWORD(D3DBLEND_SRCALPHA) : kBlends[in.Below(15)]);
  render(D3DRS_DESTBLEND, fastish ? DWORD(D3DBLEND_INVSRCALPHA) : kBlends[in.Below(15)]);
  render(D3DRS_BLENDOP, fastish ? DWORD(D3DBLENDOP_ADD) : 1 + in.Below(5));
  render(D3DRS_BLENDFACTOR, in.Word());
  render(D3DRS_COLORWRITEENABLE, fastish && !in.Chance(4) ? 0xF : in.Below(16));
  render(D3DRS_TEXTUREFACTOR, in.Word());
  render(D3DRS_SPECULARENABLE, fastish ? in.Chance(4) : in.Below(2));
  static const DWORD kArgs[] = {D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_SPECULAR,
                                D3DTA_TEMP, D3DTA_CONSTANT};
  for (DWORD stage = 0; stage < 2; ++stage) {
    auto stageState = [&](D3DTEXTURESTAGESTATETYPE type, DWORD value) {
      device->SetTextureStageState(stage, type, value ^ 1);
      device->SetTextureStageState(stage, type, value);
    };
    const bool fastStage = fastish && stage == 0;
    int argument = 0;  // the fast stage's: texture, then diffuse (mostly)
    auto arg = [&] {
      if (fastStage && !in.Chance(8)) return (argument++ % 2 == 0) ? DWORD(D3DTA_TEXTURE) : DWORD(D3DTA_DIFFUSE);
      DWORD a = kArgs[in.Below(7)];
      if (in.Chance(4)) a |= D3DTA_COMPLEMENT;
      if (in.Chance(4)) a |= D3DTA_ALPHAREPLICATE;
      return a;
    };
    const DWORD modulate = D3DTOP_MODULATE, select = D3DTOP_SELECTARG1, disable = D3DTOP_DISABLE;
    stageState(D3DTSS_COLOROP, fastStage ? (in.Chance(2) ? modulate : select)
                                         : (stage == 1 && (fastish || !in.Chance(3)) ? disable : 1 + in.Below(16)));
    stageState(D3DTSS_COLORARG1, arg());
    stageState(D3DTSS_COLORARG2, arg());
    argument = 0;
    stageState(D3DTSS_ALPHAOP, fastStage ? (in.Chance(2) ? modulate : select) : 1 + in.Below(16));
    stageState(D3DTSS_ALPHAARG1, arg());
    stageState(D3DTSS_ALPHAARG2, arg());
    stageState(D3DTSS_CONSTANT, in.Word());
    auto sampler = [&](D3DSAMPLERSTATETYPE type, DWORD value) {
      device->SetSamplerState(stage, type, value ^ 1);
      device->SetSamplerState(stage, type, value);
    };
    sampler(D3DSAMP_ADDRESSU, 1 + in.Below(5));
    sampler(D3DSAMP_ADDRESSV, 1 + in.Below(5));
    sampler(D3DSAMP_BORDERCOLOR, in.Word());
    const DWORD filter = 1 + in.Below(2);  // point or linear both ways, mostly
    sampler(D3DSAMP_MINFILTER, in.Chance(4) ? in.Below(3) : filter);
    sampler(D3DSAMP_MAGFILTER, in.Chance(4) ? in.Below(3) : filter);
  }
}

// Reads the scene from `scene` and draws it on `device` (kWidth x kHeight, with or without a depth
// buffer) with `textures`; returns what it left.
inline Picture Draw(IDirect3DDevice9* device, const uint8_t* scene, size_t size, const Textures& textures) {
  Bytes in(scene, size);
  auto* dev = static_cast<d3d::Device*>(device);
  const bool withDepth = dev->HasDepthBuffer();
  const counters::Counters before = counters::Current();
  D3DVIEWPORT9 whole = {0, 0, kWidth, kHeight, 0.f, 1.f};
  device->SetViewport(&whole);
  // Everything the scene leaves is cleared first (the stencil byte, of D24S8, too; D16 refuses it).
  const D3DCOLOR clearColor = in.Word();
  const float clearDepth = float(in.Below(5)) / 4.0f;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | (withDepth ? D3DCLEAR_ZBUFFER : 0), clearColor, clearDepth, 0);
  if (withDepth) device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0, in.Byte());
  device->SetFVF(kFvf);
  device->BeginScene();
  static const D3DPRIMITIVETYPE kTypes[] = {D3DPT_POINTLIST, D3DPT_LINELIST, D3DPT_LINESTRIP, D3DPT_TRIANGLELIST,
                                            D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
  const int steps = 1 + int(in.Below(4));
  for (int step = 0; step < steps; ++step) {
    if (in.Chance(3)) {
      // A clear, of the whole viewport or of rectangles in it, of some of the buffers.
      D3DRECT rects[2];
      const DWORD count = in.Below(3);
      for (DWORD i = 0; i < count; ++i) {
        const LONG x = LONG(in.Below(kWidth + 8)) - 4, y = LONG(in.Below(kHeight + 8)) - 4;
        rects[i] = {x, y, x + LONG(in.Below(kWidth)), y + LONG(in.Below(kHeight))};
      }
      DWORD flags = in.Chance(4) ? 0 : D3DCLEAR_TARGET;
      if (withDepth && in.Chance(2)) flags |= D3DCLEAR_ZBUFFER;
      const D3DCOLOR color = in.Word();
      const float depth = float(in.Below(5)) / 4.0f;
      device->Clear(count, count ? rects : nullptr, flags ? flags : D3DCLEAR_TARGET, color, depth, 0);
    }
    if (in.Chance(4)) {
      const DWORD x = in.Below(kWidth / 2), y = in.Below(kHeight / 2);
      D3DVIEWPORT9 part = {x, y, 1 + in.Below(kWidth - x), 1 + in.Below(kHeight - y), 0.f, 1.f};
      device->SetViewport(&part);
    } else {
      device->SetViewport(&whole);
    }
    // Half the draws in the states and shapes the fast plans are made for (glyph cells, sprites),
    // varied; the others anything.
    const bool fastish = in.Chance(2);
    SetStates(device, in, withDepth, fastish);
    for (DWORD stage = 0; stage < 2; ++stage)
      device->SetTexture(stage, in.Chance(fastish ? 8 : 4) ? nullptr : textures.texture[stage]);
    const D3DPRIMITIVETYPE type = fastish ? (in.Chance(4) ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST) : kTypes[in.Below(6)];
    const UINT primitives = fastish && type == D3DPT_TRIANGLESTRIP ? 2 : 1 + in.Below(type == D3DPT_TRIANGLELIST ? 8 : 4);
    UINT count = 0;
    switch (type) {
      case D3DPT_POINTLIST: count = primitives; break;
      case D3DPT_LINELIST: count = 2 * primitives; break;
      case D3DPT_LINESTRIP: count = primitives + 1; break;
      case D3DPT_TRIANGLELIST: count = 3 * primitives; break;
      default: count = primitives + 2; break;
    }
    const std::vector<Vertex> v =
        Vertices(in, type, type == D3DPT_TRIANGLELIST ? 3 * primitives + 3 * (primitives % 2) : count, textures, fastish);
    const UINT drawn = type == D3DPT_TRIANGLELIST ? UINT(v.size() / 3) : primitives;
    device->DrawPrimitiveUP(type, drawn, v.data(), sizeof(Vertex));
  }
  device->EndScene();
  for (DWORD stage = 0; stage < 2; ++stage) device->SetTexture(stage, nullptr);
  Picture p;
  for (UINT y = 0; y < kHeight; ++y)
    for (UINT x = 0; x < kWidth; ++x) {
      p.color.push_back(dev->BackBufferPixel(x, y));
      if (withDepth) p.depth.push_back(dev->DepthValue(x, y));
    }
  const counters::Counters grown = counters::Current() - before;
  p.shaded = grown.pixelsShaded, p.written = grown.pixelsWritten;
  return p;
}

// The scene's textures, read from its last bytes (the draws read from the front).
inline void MakeTextures(IDirect3DDevice9* device, const uint8_t* scene, size_t size, uint32_t maxTexels,
                         Textures& textures) {
  const size_t tail = std::min<size_t>(size, 24);
  Bytes in(scene + size - tail, tail);
  UINT w = 1, h = 1;
  textures.texture[0] = MakeTexture(device, in, maxTexels, &textures.width, &textures.height);
  textures.texture[1] = MakeTexture(device, in, maxTexels, &w, &h);
}

// The first way whose picture differs from the first way's (in *other), or -1; *first is the first
// way's.
inline int FirstDifference(IDirect3DDevice9* device, const uint8_t* scene, size_t size, uint32_t maxTexels,
                           Picture* first = nullptr, Picture* other = nullptr) {
  Textures textures;
  MakeTextures(device, scene, size, maxTexels, textures);
  const std::vector<Way> ways = Ways();
  Picture reference;
  int differing = -1;
  for (size_t i = 0; i < ways.size() && differing < 0; ++i) {
    Switch(ways[i]);
    Picture p = Draw(device, scene, size, textures);
    if (i == 0) {
      reference = std::move(p);
    } else if (!(p == reference)) {
      differing = int(i);
      if (other) *other = std::move(p);
    }
  }
  Restore();
  if (first) *first = std::move(reference);
  return differing;
}

}  // namespace tw::test::differential
