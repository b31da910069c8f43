// vertices: the pre-transformed vertex records of the quad programs and of AtlasFont, the index
// triple, and the quad corner order and index pattern:
// a quad with top-left (x0, y0), bottom-right (x1, y1) and texture range (u0, v0)-(u1, v1) is four
// vertices in the order top-left, bottom-right, bottom-left, top-right; quad q (vertices 4q..4q+3)
// is the two clockwise triangles (4q, 4q+1, 4q+2) and (4q, 4q+3, 4q+1), which the default
// counter-clockwise culling keeps.
#pragma once

#include <windows.h>
#include <d3d9.h>

struct ColoredVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
static_assert(sizeof(ColoredVertex) == 20, "ColoredVertex is 20 bytes");
constexpr DWORD ColoredVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;  // 0x44

struct TexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;

  TexturedVertex() = default;
  TexturedVertex(float x_, float y_, float z_, float rhw_, float u_, float v_)
      : x(x_), y(y_), z(z_), rhw(rhw_), color(0xFFFFFFFF), u(u_), v(v_) {}
};
static_assert(sizeof(TexturedVertex) == 28, "TexturedVertex is 28 bytes");
constexpr DWORD TexturedVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144

struct TriangleIndices {
  UINT a, b, c;

  TriangleIndices() = default;
  TriangleIndices(UINT a_, UINT b_, UINT c_) : a(a_), b(b_), c(c_) {}
};
static_assert(sizeof(TriangleIndices) == 12, "TriangleIndices is 12 bytes");

// Depth and reciprocal w of every vertex of the quad programs.
constexpr float QuadDepth = 0.5f;
constexpr float QuadRhw = 1.0f;

// Writes the four vertices of one quad, in the corner order, into quad[0..3] (z 0.5, rhw 1, white).
void WriteQuad(TexturedVertex* quad, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
               float v1);

// Writes the two triangles of quads 0 to quadCount - 1 into triangles[0 .. 2 * quadCount - 1].
void WriteQuadIndices(TriangleIndices* triangles, UINT quadCount);

