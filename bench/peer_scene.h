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
  int width = kWidth, height = kHeight;  // the target
  int textureWidth = 0, textureHeight = 0;
  std::vector<uint32_t> texels;  // 0xAARRGGBB; empty: untextured, the diffuse colour drawn as it is
  std::vector<Quad> quads;
  bool oneDrawPerQuad = false;   // small batches: a draw call for every quad
  bool blend = true;             // SrcAlpha / InvSrcAlpha
  bool linear = false;           // linear filters (else point), addresses clamped
  bool depth = false;            // a 24-bit depth buffer cleared every frame, tested LessEqual and written
  bool gouraud = false;          // each quad's corners take cornerColors (tl, tr, bl, br)
  uint32_t cornerColors[4] = {};
};

// One quad over a whole width x height target, off the demos' paths: Gouraud shaded (four
// corner colours, untextured, opaque), depth tested and written (a texture stretched over it),
// a 256 x 256 texture magnified with the linear filter, or that texture point sampled and blended.
enum class FullScreen { Gouraud, Depth, Linear, Blended };
Scene FullScreenQuad(FullScreen kind, int width, int height);

// 1,000 point-sampled 16 x 16 quads with alpha blending, one draw call each.
Scene ThousandQuads();
// A frame like glyph_quads_grid's: three lines of glyph cells cut from a text texture, one draw.
Scene GlyphGrid();

}  // namespace peer
