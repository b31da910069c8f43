// AtlasFont: draws single-byte strings from a glyph atlas, one A4R4G4B4 texture into which GDI
// rasterised the printable ASCII characters 32 to 126 once, as batches of pre-transformed textured
// triangles. Uses only the Direct3D 9 device it is given, GDI and MulDiv.
//
// Calling order: construct, BuildAtlas(device), CreateDrawObjects, then DrawString between the
// device's BeginScene and EndScene, then ReleaseDrawObjects, ReleaseAtlas, delete. DrawString
// leaves the caller's render, texture-stage and sampler states as it found them (two state blocks
// recorded from the same list: drawState is applied for drawing, savedState captures and restores).
#pragma once

#include <windows.h>
#include <d3d9.h>

// Bits of the style flags given at construction.
struct AtlasFontFlags {
  static constexpr DWORD Bold = 1;       // glyphs rasterised with weight 700 instead of 400
  static constexpr DWORD Italic = 2;     // glyphs rasterised italic
  static constexpr DWORD DepthTest = 4;  // the drawing state turns the depth test on
};

// Bits of DrawString's flags.
struct AtlasDrawFlags {
  static constexpr DWORD Filtered = 4;  // linear min/mag filtering for this call instead of point
};

// A character's cell in the atlas, in texture coordinates: left and top are its first texel, right
// and bottom one past its last.
struct GlyphRect {
  float left, top, right, bottom;
};

class AtlasFont {
 public:
  static constexpr UINT FirstChar = 32;     // glyphRects row 0
  static constexpr UINT GlyphRows = 96;     // characters 32 to 127; 127's row stays zero
  static constexpr UINT BatchVertices = 300;  // at most 100 triangles (50 glyphs) between two locks

  AtlasFont(const char* face, DWORD points, DWORD flags);
  ~AtlasFont();
  AtlasFont(const AtlasFont&) = delete;
  AtlasFont& operator=(const AtlasFont&) = delete;

  // Sizes, creates and fills the atlas texture from the font. The device is borrowed (no reference).
  HRESULT BuildAtlas(IDirect3DDevice9* device);
  // The dynamic vertex buffer and the two state blocks; needs BuildAtlas first.
  HRESULT CreateDrawObjects();
  HRESULT ReleaseDrawObjects();  // always S_OK; does nothing when already released
  HRESULT ReleaseAtlas();        // always S_OK; forgets the device without releasing it
  // Draws `text` with its first cell's top-left corner at (x, y) in back-buffer pixels.
  HRESULT DrawString(float x, float y, DWORD colour, const char* text, DWORD flags);

  char faceName[80] = {};
  DWORD pointHeight = 0;
  DWORD styleFlags = 0;
  IDirect3DDevice9* device = nullptr;
  IDirect3DTexture9* atlasTexture = nullptr;
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  DWORD atlasWidth = 0;
  DWORD atlasHeight = 0;
  float rasterScale = 0.0f;
  GlyphRect glyphRects[GlyphRows] = {};
  IDirect3DStateBlock9* savedState = nullptr;
  IDirect3DStateBlock9* drawState = nullptr;

 private:
  void RecordDrawState();
};

// The atlas texel for a 32-bit DIB pixel of white-on-black text: its blue byte's high four bits as
// alpha over white, or transparent black when they are 0.
WORD AtlasTexel(DWORD pixel);

// The atlas size for a height in points before the device's limit: 256, 512 above 20, 1024 above 40.
DWORD AtlasSizeForPoints(DWORD points);
