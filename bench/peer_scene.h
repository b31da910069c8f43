// The scenes both peers draw: the same quads, texture and states, in D3D9 pixel coordinates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace peer {

constexpr int kWidth = 640, kHeight = 480;

struct Quad {
  float x, y, w, h;      // pixels, top-left corner on a pixel centre
  float u0, v0, u1, v1;  // texture coordinates
  uint32_t color;        // 0xAARRGGBB, modulates the texture
};

struct Scene {
  int textureWidth = 0, textureHeight = 0;
  std::vector<uint32_t> texels;  // 0xAARRGGBB
  std::vector<Quad> quads;
  bool oneDrawPerQuad = false;   // small batches: a draw call for every quad
};

// 1,000 point-sampled 16 x 16 quads with alpha blending, one draw call each.
Scene ThousandQuads();
// A frame like glyph_quads_grid's: three lines of glyph cells cut from a text texture, one draw.
Scene GlyphGrid();

}  // namespace peer
