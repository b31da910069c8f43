/*
 * Builds scenes as plain data and draws nothing; each builder returns a Scene that owns its texels
 * and quads. Positions, texture coordinates and texels come from fixed arithmetic, so equal
 * arguments give equal scenes. Fields a builder leaves alone keep the header's defaults, blending
 * among them.
 */
#include "bench/peer_scene.h"

namespace peer {
namespace {

// A texture whose alpha varies, so that blending matters: a checker of glyph-like blobs.
std::vector<uint32_t> MakeTexels(int w, int h) {
  std::vector<uint32_t> texels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Blocks 3 wide and 5 high alternate: texel (4, 2) gives 1 ^ 0, ink; (4, 7) gives 1 ^ 1,
      // clear.
      bool ink = ((x / 3) ^ (y / 5)) & 1;
      texels[static_cast<size_t>(y) * w + x] = ink ? 0xFF00FF00u : 0x00000000u;
    }
  return texels;
}

}  // namespace

Scene ThousandQuads() {
  Scene s;
  s.textureWidth = s.textureHeight = 256;
  s.texels = MakeTexels(256, 256);
  s.oneDrawPerQuad = true;
  for (int i = 0; i < 1000; ++i) {
    // At most 623, so a 16-pixel quad stays inside 640.
    float x = static_cast<float>((i * 37) % (kWidth - 16));
    float y = static_cast<float>((i * 53) % (kHeight - 16));
    float u = static_cast<float>((i * 16) % 256) / 256.0f;
    s.quads.push_back({x, y, 16, 16, u, 0, u + 16 / 256.0f, 16 / 256.0f, 0xFFFFFFFFu});
  }
  return s;
}

Scene GlyphGrid() {
  Scene s;
  s.textureWidth = 256;
  s.textureHeight = 128;
  s.texels = MakeTexels(256, 128);
  for (int line = 0; line < 3; ++line)
    for (int i = 0; i < 24; ++i) {
      float x = 50.0f + i * 16.0f, y = 50.0f + line * 24.0f;
      // Columns wrap after 16 cells: i = 17 reads u = 14 / 256 again.
      float u = (i % 16) * 14 / 256.0f, v = line * 22 / 128.0f;
      s.quads.push_back({x, y, 14, 22, u, v, u + 14 / 256.0f, v + 22 / 128.0f, 0xFFFFFFFFu});
    }
  return s;
}

Scene FullScreenQuad(FullScreen kind, int width, int height) {
  Scene s;
  s.width = width, s.height = height;
  s.quads.push_back({0, 0, float(width), float(height), 0, 0, 1, 1, 0xFFFFFFFFu});
  // Replaces the default of true, so the other kinds draw opaque.
  s.blend = kind == FullScreen::Blended;
  s.linear = kind == FullScreen::Linear;
  s.depth = kind == FullScreen::Depth;
  if (kind == FullScreen::Gouraud) {
    s.gouraud = true;
    const uint32_t corners[4] = {0xFF4080C0u, 0xFF8101C0u, 0xFFC18240u, 0xFF0203FFu};
    for (int i = 0; i < 4; ++i) s.cornerColors[i] = corners[i];
    // Texels stay empty, which marks the scene untextured.
    return s;
  }
  s.textureWidth = s.textureHeight = 256;
  s.texels.resize(256 * 256);
  // The product wraps at 32 bits; the OR keeps alpha at 0x40 or more.
  for (uint32_t i = 0; i < 256 * 256; ++i) s.texels[i] = (i * 2654435761u) | 0x40000000u;
  return s;
}

}  // namespace peer
