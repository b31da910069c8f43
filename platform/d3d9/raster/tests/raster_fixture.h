// Tiny render targets, vertices and textures for the rasterizer tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/raster/rasterizer.h"

namespace tw::test {

// The rasterizer tests speak the rasterizer's own vocabulary throughout.
using namespace d3d::raster;

struct Canvas {
  int width, height;
  std::vector<uint32_t> pixels;
  Canvas(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  RenderTarget Target(bool hasAlpha = true) { return RenderTarget{pixels.data(), width, height, width, hasAlpha}; }
  // Rows of '#' (pixel != background) and '.', separated by '\n'.
  std::string Picture(uint32_t background = 0) const {
    std::string out;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) out += pixels[size_t(y) * width + x] != background ? '#' : '.';
      out += '\n';
    }
    return out;
  }
};

// A texture of 32-bit texels.
struct Texture {
  int width, height;
  std::vector<uint32_t> texels;
  TextureLevel level;
  Texture(int w, int h, std::vector<uint32_t> t, TexelFormat format = TexelFormat::A8R8G8B8)
      : width(w), height(h), texels(std::move(t)) {
    level = TextureLevel{reinterpret_cast<const uint8_t*>(texels.data()), w, h, w * 4, format};
  }
};

inline Vertex V(float x, float y, uint32_t diffuse = 0xFFFFFFFF, float u = 0, float v = 0, float z = 0.5f,
                float rhw = 1.0f) {
  return Vertex{x, y, z, rhw, diffuse, 0, u, v};
}

// A quad (x0, y0)-(x1, y1) with texture range (u0, v0)-(u1, v1) as a clockwise triangle list.
inline std::vector<Vertex> Quad(float x0, float y0, float x1, float y1, uint32_t diffuse = 0xFFFFFFFF, float u0 = 0,
                                float v0 = 0, float u1 = 1, float v1 = 1, float z = 0.5f) {
  Vertex tl = V(x0, y0, diffuse, u0, v0, z), tr = V(x1, y0, diffuse, u1, v0, z);
  Vertex bl = V(x0, y1, diffuse, u0, v1, z), br = V(x1, y1, diffuse, u1, v1, z);
  return {tl, br, bl, tl, tr, br};
}

// A state that writes the diffuse colour as it stands (stage 0 selects diffuse).
inline PipelineState DiffuseState() {
  PipelineState s;
  s.stages[0].colorOp = TextureOp::SelectArg1;
  s.stages[0].colorArg1 = TextureArg::Diffuse;
  s.stages[0].alphaOp = TextureOp::SelectArg1;
  s.stages[0].alphaArg1 = TextureArg::Diffuse;
  return s;
}

// A state that writes the texture of stage 0 as it stands.
inline PipelineState TextureState(const Texture& t, TextureAddress address = TextureAddress::Clamp,
                                  TextureFilter filter = TextureFilter::Point) {
  PipelineState s;
  s.stages[0].colorOp = TextureOp::SelectArg1;
  s.stages[0].alphaOp = TextureOp::SelectArg1;
  s.textures[0] = &t.level;
  s.samplers[0].addressU = s.samplers[0].addressV = address;
  s.samplers[0].minFilter = s.samplers[0].magFilter = filter;
  return s;
}

// The glyph state of the font object and the atlas: stage 0's texture (wrapped), alpha-tested
// (at least 8) and blended over the target by its alpha; `modulated` tints it by the diffuse colour.
inline PipelineState GlyphState(const Texture& t, TextureFilter filter = TextureFilter::Point, bool modulated = true) {
  PipelineState s = TextureState(t, TextureAddress::Wrap, filter);
  s.blend = true;
  s.srcBlend = Blend::SrcAlpha;
  s.dstBlend = Blend::InvSrcAlpha;
  s.alphaTest = true;
  s.alphaFunc = CompareFunc::GreaterEqual;
  s.alphaRef = 8;
  if (modulated) {
    s.stages[0].colorOp = s.stages[0].alphaOp = TextureOp::Modulate;
    s.stages[0].colorArg2 = s.stages[0].alphaArg2 = TextureArg::Diffuse;
  }
  return s;
}

// Pixels drawn by every plan but the general one.
inline uint64_t FastPixels(const Rasterizer& r) { return r.PixelsWritten() - r.PixelsDrawn(Plan::General); }

// Forces the general plan while it lives.
class GeneralPlanScope {
 public:
  explicit GeneralPlanScope(bool force = true) { ForceGeneralPlan(force); }
  ~GeneralPlanScope() { ForceGeneralPlan(false); }
  GeneralPlanScope(const GeneralPlanScope&) = delete;
  GeneralPlanScope& operator=(const GeneralPlanScope&) = delete;
};

inline void DrawList(Rasterizer& r, const std::vector<Vertex>& v, Topology t = Topology::TriangleList) {
  r.Draw(t, v.data(), int(v.size()));
}

}  // namespace tw::test
