// textsurface: the off-screen raster in which GDI draws text for Direct3D, and its colour-key
// transfer into a texture.
//
// A TextSurface is a memory DC over a 32-bpp top-down DIB section, filled with the magenta ColorKey,
// with a transparent background mode and pure green text: text drawn into it leaves only the key
// and the text colour. The colour-key rule turns such a raster into alpha-keyed texels: the key
// becomes transparent black, every other word keeps its colour and becomes opaque. The same rule
// serves the transfer into a texture and the in-place conversion of a DIB.
//
// Pixel words read 0xAARRGGBB (blue in the lowest byte); rows are width words apart.
#pragma once

#include <windows.h>
#include <d3d9.h>

constexpr DWORD ColorKey = 0x00FF00FF;           // marks the empty pixels of a text surface
constexpr COLORREF TextColor = 0x0000FF00;       // pure green
constexpr DWORD TransparentTexel = 0x00000000;   // what the key becomes
constexpr DWORD OpaqueAlpha = 0xFF000000;        // OR-ed into every other word

// A width and a height in pixels.
using TextExtent = SIZE;

struct TextSurface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;  // the DIB section selected into dc
  DWORD* bits = nullptr;     // its pixels, owned by bitmap
  HFONT font = nullptr;      // the text font, selected into dc once prepared
  int width = 0;
  int height = 0;
  HGDIOBJ initialBitmap = nullptr;  // what dc held before bitmap and font were selected
  HGDIOBJ initialFont = nullptr;
};

// The surface font: CreateFontW of `height` (a positive height: the cell height), normal weight,
// ANSI_CHARSET, NONANTIALIASED_QUALITY, pitch and family 0, face "궁서".
HFONT CreateTextFont(int height);

// Fixed form: the memory DC (compatible with the screen) and a width x height DIB section. The
// surface is prepared (bitmap and surface->font selected, key-filled, TRANSPARENT background, green
// text) only when `prepare` is true: the programs prepare it only when their text texture exists.
// surface->font must be set before the call.
void CreateTextSurface(TextSurface* surface, int width, int height, bool prepare);

// Re-created form, once: the memory DC; when `prepare` is true, surface->font is selected into it
// and the text attributes are set. No DIB section exists yet.
void CreateTextSurfaceDc(TextSurface* surface, bool prepare);
// Re-created form, every frame: a new width x height DIB section replaces the previous one in the DC
// (which is deleted then, so one exists at a time) and is filled with the key. When the new section
// cannot be made, the surface keeps its previous section and size (filled with the key).
void RecreateTextSurfaceBitmap(TextSurface* surface, int width, int height);

// Selects the DC's initial bitmap and font back, deletes the bitmap and the font, then the DC.
// Leaves the surface empty. Safe on a surface that was never (or only partly) created.
void ReleaseTextSurface(TextSurface* surface);

// The size of `count` UTF-16 units of `text` in dc's font: GetTextExtentPoint32W's width, and its
// height plus the font's external leading. Always returns 0.
int MeasureText(HDC dc, const WCHAR* text, int count, TextExtent* extent);

// The colour-key rule for one word: ColorKey -> 0, anything else -> word | 0xFF000000. The whole
// word is compared: a key colour with a non-zero top byte is not the key.
constexpr DWORD KeyedTexel(DWORD pixel) { return pixel == ColorKey ? TransparentTexel : (pixel | OpaqueAlpha); }

// Applies the rule over columns x rows words, reading source[j * sourceStride + i] and writing
// dest[j * destStride + i]. Source and destination may be the same memory. Zero or negative extents
// do nothing.
void ApplyColorKey(const DWORD* source, int sourceStride, DWORD* dest, int destStride, int columns, int rows);

// The in-place conversion of a width x height raster (rows width words apart). Null pixels: nothing.
void ConvertColorKeyInPlace(DWORD* pixels, int width, int height);

// Writes the raw key into width x height texels of level 0 (locking the whole width x height area).
// Null texture or a failed lock: nothing.
void FillTextureWithKey(IDirect3DTexture9* texture, int width, int height);

// Transfers the surface through the rule into the texture: texel (i, j) for 0 <= i < columns,
// 0 <= j < rows from surface word j * stride + i. Locks level 0 over the surface's whole size with
// flags 0; texels outside the area keep what they held. Nothing happens for a null texture, a
// surface without pixels, a negative stride or a failed lock. An area larger than the surface is clipped to it (and
// so to the locked texture), and texture rows are stepped by the locked pitch.
void TransferTextSurface(const TextSurface& surface, IDirect3DTexture9* texture, int columns, int rows,
                         int stride);
// The whole surface (columns x rows = width x height, stride width).
void TransferTextSurface(const TextSurface& surface, IDirect3DTexture9* texture);
// A measured extent at the surface's top left (stride the surface's width).
void TransferTextSurface(const TextSurface& surface, IDirect3DTexture9* texture, const TextExtent& extent);
