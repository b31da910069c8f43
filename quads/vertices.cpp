/*
 * Fills caller-owned arrays with the corners and triangle indices of textured quads, so that one
 * index pattern serves every quad.
 */
#include "quads/vertices.h"

void WriteQuad(TexturedVertex* quad, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
               float v1) {
  quad[0] = TexturedVertex(x0, y0, QuadDepth, QuadRhw, u0, v0);  // top-left
  quad[1] = TexturedVertex(x1, y1, QuadDepth, QuadRhw, u1, v1);  // bottom-right
  quad[2] = TexturedVertex(x0, y1, QuadDepth, QuadRhw, u0, v1);  // bottom-left
  quad[3] = TexturedVertex(x1, y0, QuadDepth, QuadRhw, u1, v0);  // top-right
}

void WriteQuadIndices(TriangleIndices* triangles, UINT quadCount) {
  for (UINT q = 0; q < quadCount; ++q) {
    // Quad 1 gives triangles 2 and 3: (4, 5, 6) and (4, 7, 5).
    triangles[2 * q] = TriangleIndices(4 * q, 4 * q + 1, 4 * q + 2);
    triangles[2 * q + 1] = TriangleIndices(4 * q, 4 * q + 3, 4 * q + 1);
  }
}
