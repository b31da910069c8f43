// The glyph layouts: each character of a string becomes its own textured quad, cut from that
// character's cell of the text texture. Screen pens start at TextOrigin; texture coordinates are
// texel distances divided by the texture size minus one.
//   LayoutGlyphRow:  one row, the texture and the surface's DIB section re-created at the measured
//                    size every frame, 2 pixels between glyphs on screen, spaces emit no quad.
//   LayoutGlyphPair: the first two characters of the fixed 256 x 256 surface, edge to edge.
//   LayoutGlyphGrid: rows broken at line feeds, rows 4 pixels apart on screen, texture addressing
//                    left to the caller (clamp).
#pragma once

#include <windows.h>
#include <d3d9.h>

#include "quads/glyph_measure.h"
#include "textsurface/textsurface.h"

struct TexturedVertex;

struct FloatPoint {
  float x, y;
};
// Screen point of the first glyph's (and the fitted quad's) top-left corner.
inline constexpr FloatPoint TextOrigin = {50.0f, 50.0f};

// Quads the batch buffer holds (glyph_quads_row, glyph_quads_grid).
constexpr UINT GlyphBatchQuads = 20;
// Quads the pair buffer holds (glyph_quads_two_lines).
constexpr UINT GlyphPairQuads = 2;
// Side of the fixed text surface and texture.
constexpr int FixedSurfaceSize = 256;

// What a layout works on: the program's objects.
struct GlyphTarget {
  IDirect3DDevice9* device;
  IDirect3DTexture9** texture;  // the text texture; the row and grid layouts replace it every frame
  TextSurface* surface;
  IDirect3DVertexBuffer9* vertexBuffer;
};

// Rebuilds texture and surface at extent, draws and transfers text, writes one quad per non-space
// character (at most the clamped count), sets *count to the quads written. E_FAIL when the texture
// cannot be created (count and vertex buffer untouched) or the vertex buffer cannot be locked.
HRESULT LayoutGlyphRow(const GlyphTarget& target, const WCHAR* text, UINT* count, const SIZE& extent);

// Transfers the fixed surface over extent and writes the quads of text's first two characters.
// E_FAIL without a texture (nothing touched) or when the vertex buffer cannot be locked.
HRESULT LayoutGlyphPair(const GlyphTarget& target, const WCHAR* text, const SIZE& extent);

// As LayoutGlyphRow, with the block drawn by DrawTextW and a new row of quads at every line feed.
HRESULT LayoutGlyphGrid(const GlyphTarget& target, const WCHAR* text, UINT* count, const SIZE& extent);

// Copies text into a buffer of 20 characters: whole when shorter than 20, else its first 19.
// Returns the copied length.
constexpr UINT GlyphTextBufferSize = 20;
UINT CopyGlyphText(WCHAR (&buffer)[GlyphTextBufferSize], const WCHAR* text);
