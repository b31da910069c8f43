/*
 * Rasterises a font's printable characters into one texture with GDI, then draws text as
 * screen-space quads that sample it. BuildAtlas fixes the texture size and raster scale and fills
 * glyphRects, whose normalised cells DrawString turns back into pixel sizes with the same
 * atlasWidth, atlasHeight and rasterScale. CreateDrawObjects adds the vertex buffer and two state
 * blocks; DrawString captures the caller's states in one, applies the other and streams the glyphs
 * in batches. The pointers double as progress marks: a null device or draw object makes DrawString
 * return E_FAIL, and the releases reset them to null.
 */
#include "atlasfont/atlas_font.h"

#include <cstring>

#include "quads/vertices.h"

namespace {

// The factor 32 has to equal sizeof(TexturedVertex), the stride DrawString passes to
// SetStreamSource.
constexpr DWORD kVertexBufferBytes = AtlasFont::BatchVertices * 32;  // 9600: room for 300 vertices
constexpr DWORD kBatchUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
constexpr float kGlyphDepth = 0.9f;
// Compared with a vertex count: 49 glyphs give 294 and stay in the buffer, the 50th gives 300,
// fills it exactly and triggers the draw.
constexpr UINT kFlushTriangles = 294;  // a batch is drawn once triangles x 3 exceeds this (100 triangles)

}  // namespace

// A blue byte of 0x80 gives a = 8 and the texel 0x8FFF; anything below 0x10 shifts to 0 and
// becomes fully transparent.
WORD AtlasTexel(DWORD pixel) {
  DWORD a = (pixel & 0xFF) >> 4;
  return a != 0 ? static_cast<WORD>((a << 12) | 0x0FFF) : 0x0000;
}

DWORD AtlasSizeForPoints(DWORD points) {
  if (points > 40) return 1024;
  if (points > 20) return 512;
  return 256;
}

AtlasFont::AtlasFont(const char* face, DWORD points, DWORD flags) {
  if (face == nullptr) face = "";
  // A name of 80 bytes or more does not fit; it is cut to its first 79 bytes rather than dropped.
  size_t length = strnlen(face, sizeof faceName);
  // A name that fits is copied with count 80, terminator included; otherwise strnlen returned 80,
  // and a count of 79 leaves the last byte for the terminator.
  size_t count = length < sizeof faceName ? sizeof faceName : sizeof faceName - 1;
  _mbsnbcpy_s(reinterpret_cast<unsigned char*>(faceName), sizeof faceName,
              reinterpret_cast<const unsigned char*>(face), count);
  faceName[sizeof faceName - 1] = 0;
  pointHeight = points;
  styleFlags = flags;
}

AtlasFont::~AtlasFont() {
  ReleaseDrawObjects();
  ReleaseAtlas();
}

HRESULT AtlasFont::BuildAtlas(IDirect3DDevice9* targetDevice) {
  device = targetDevice;
  rasterScale = 1.0f;
  if (device == nullptr) return E_FAIL;

  atlasWidth = atlasHeight = AtlasSizeForPoints(pointHeight);
  D3DCAPS9 caps = {};
  // Without capabilities (or a zero limit) the chosen size is kept: a zero scale would divide by zero.
  if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0 && atlasWidth > caps.MaxTextureWidth) {
    // 41 points choose 1024; on a device limited to 512 the scale becomes 0.5, the font is
    // rasterised at half size and DrawString divides by the scale to enlarge it again.
    rasterScale = static_cast<float>(caps.MaxTextureWidth) / static_cast<float>(atlasWidth);
    atlasWidth = atlasHeight = caps.MaxTextureWidth;
  }

  // A managed texture survives a device reset, while the default-pool vertex buffer has to be
  // released before one and created again. The 16-bit format matches the WORD that AtlasTexel
  // returns.
  HRESULT hr = device->CreateTexture(atlasWidth, atlasHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                     &atlasTexture, nullptr);
  if (FAILED(hr)) return hr;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(atlasWidth);
  // A negative height makes the DIB top-down, so its row r is the texture's row r in the copy
  // below.
  info.bmiHeader.biHeight = -static_cast<LONG>(atlasHeight);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  DWORD* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  SetMapMode(dc, MM_TEXT);

  int pixelsPerInch = static_cast<int>(static_cast<float>(GetDeviceCaps(dc, LOGPIXELSY)) * rasterScale);
  // 16 points at 96 pixels per inch give MulDiv(16, 96, 72) = 21; the minus sign asks GDI for a
  // character height instead of a cell height.
  int height = -MulDiv(static_cast<int>(pointHeight), pixelsPerInch, 72);
  HFONT font = CreateFontA(height, 0, 0, 0, (styleFlags & AtlasFontFlags::Bold) ? FW_BOLD : FW_NORMAL,
                           (styleFlags & AtlasFontFlags::Italic) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH,
                           faceName);
  if (font == nullptr) {
    DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    return E_FAIL;
  }

  SelectObject(dc, bitmap);
  SelectObject(dc, font);
  // White on black leaves the antialiased coverage in the colour channels, where AtlasTexel reads
  // it.
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, 0);
  SetTextAlign(dc, TA_LEFT);

  DWORD x = 0, y = 0;
  for (UINT c = FirstChar; c <= 126; ++c) {
    char glyph = static_cast<char>(c);
    SIZE size = {};
    GetTextExtentPoint32A(dc, &glyph, 1, &size);
    DWORD cx = static_cast<DWORD>(size.cx), cy = static_cast<DWORD>(size.cy);
    if (x + cx + 1 > atlasWidth) {  // the wrapping cell's height sets the row step
      x = 0;
      y += cy + 1;
    }
    ExtTextOutA(dc, static_cast<int>(x), static_cast<int>(y), ETO_OPAQUE, nullptr, &glyph, 1, nullptr);
    float w = static_cast<float>(atlasWidth), h = static_cast<float>(atlasHeight);
    glyphRects[c - FirstChar] = {static_cast<float>(x) / w, static_cast<float>(y) / h,
                                 static_cast<float>(x + cx) / w, static_cast<float>(y + cy) / h};
    x += cx + 1;
  }

  // Without pixel memory or a locked level there is nothing to copy; the texture keeps its texels.
  D3DLOCKED_RECT locked = {};
  if (bits != nullptr && SUCCEEDED(atlasTexture->LockRect(0, &locked, nullptr, 0)) && locked.pBits) {
    for (DWORD r = 0; r < atlasHeight; ++r) {
      // Rows are stepped by Pitch in bytes because the driver may pad them; the DIB's 32-bit rows
      // have no padding.
      WORD* row = reinterpret_cast<WORD*>(static_cast<BYTE*>(locked.pBits) + r * locked.Pitch);
      const DWORD* source = bits + static_cast<size_t>(r) * atlasWidth;
      for (DWORD col = 0; col < atlasWidth; ++col) row[col] = AtlasTexel(source[col]);
    }
    atlasTexture->UnlockRect(0);
  }

  DeleteDC(dc);  // first, so that the bitmap and the font are no longer selected
  if (bitmap) DeleteObject(bitmap);
  DeleteObject(font);
  return S_OK;
}

// Between BeginStateBlock and EndStateBlock these calls are recorded, not executed. The list
// decides what DrawString restores: a state it changes that is missing here would stay changed for
// the caller.
void AtlasFont::RecordDrawState() {
  device->SetTexture(0, atlasTexture);
  device->SetRenderState(D3DRS_ZENABLE, (styleFlags & AtlasFontFlags::DepthTest) ? TRUE : FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  // The faintest texel alpha, 1 of 15, expands to 17 and passes with an opaque colour; empty
  // texels have 0 and are rejected.
  device->SetRenderState(D3DRS_ALPHAREF, 8);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  // DrawString's quads wind clockwise on screen, so this mode keeps them.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  device->SetRenderState(D3DRS_CLIPPING, TRUE);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

HRESULT AtlasFont::CreateDrawObjects() {
  if (device == nullptr) return E_FAIL;
  HRESULT hr = device->CreateVertexBuffer(kVertexBufferBytes, kBatchUsage, 0, D3DPOOL_DEFAULT, &vertexBuffer,
                                          nullptr);
  if (FAILED(hr)) return hr;
  // Both blocks get the same list, so Capture on the first covers precisely the states that
  // applying the second changes.
  for (int pass = 0; pass < 2; ++pass) {
    device->BeginStateBlock();
    RecordDrawState();
    device->EndStateBlock(pass == 0 ? &savedState : &drawState);
  }
  return S_OK;
}

HRESULT AtlasFont::ReleaseDrawObjects() {
  if (vertexBuffer) {
    vertexBuffer->Release();
    vertexBuffer = nullptr;
  }
  if (savedState) {
    savedState->Release();
    savedState = nullptr;
  }
  if (drawState) {
    drawState->Release();
    drawState = nullptr;
  }
  return S_OK;
}

HRESULT AtlasFont::ReleaseAtlas() {
  if (atlasTexture) {
    atlasTexture->Release();
    atlasTexture = nullptr;
  }
  device = nullptr;
  return S_OK;
}

HRESULT AtlasFont::DrawString(float x, float y, DWORD colour, const char* text, DWORD flags) {
  if (device == nullptr) return E_FAIL;
  // Without the draw objects (CreateDrawObjects failed) the call reports failure and touches nothing.
  if (vertexBuffer == nullptr || savedState == nullptr || drawState == nullptr) return E_FAIL;
  if (text == nullptr) text = "";

  // Capture has to precede Apply, or the drawing values would be saved in place of the caller's.
  savedState->Capture();
  drawState->Apply();
  device->SetFVF(TexturedVertexFormat);
  device->SetPixelShader(nullptr);
  device->SetStreamSource(0, vertexBuffer, 0, sizeof(TexturedVertex));
  if (flags & AtlasDrawFlags::Filtered) {
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  }

  const float startX = x;
  const float lineAdvance = (glyphRects[0].bottom - glyphRects[0].top) * static_cast<float>(atlasHeight);
  UINT triangles = 0;
  TexturedVertex* cursor = nullptr;
  // A lock that fails ends the walk: nothing is written without locked memory.
  bool locked = SUCCEEDED(vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&cursor), D3DLOCK_DISCARD)) &&
                cursor != nullptr;
  bool written = locked;
  for (const char* p = text; locked && *p != 0; ++p) {
    // As signed values, bytes from 0x80 are negative and fall below FirstChar.
    signed char c = static_cast<signed char>(*p);
    if (c == '\n') {
      x = startX;
      y += lineAdvance;
    }
    if (c < static_cast<int>(FirstChar) || c - static_cast<int>(FirstChar) >= static_cast<int>(GlyphRows))
      continue;
    const GlyphRect& r = glyphRects[c - FirstChar];
    // Dividing by rasterScale turns a 13-texel cell rasterised at 0.5 into 26 pixels.
    float w = (r.right - r.left) * static_cast<float>(atlasWidth) / rasterScale;
    float h = (r.bottom - r.top) * static_cast<float>(atlasHeight) / rasterScale;
    if (c != ' ') {
      // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift lines texels
      // up with pixels.
      float left = x - 0.5f, right = (x + w) - 0.5f, top = y - 0.5f, bottom = (y + h) - 0.5f;
      // Each vertex written once, in the colour (the locked memory is write-only).
      auto vertex = [colour](float vx, float vy, float u, float v) {
        TexturedVertex t(vx, vy, kGlyphDepth, 1.0f, u, v);
        t.color = colour;
        return t;
      };
      cursor[0] = vertex(left, bottom, r.left, r.bottom);
      cursor[1] = vertex(left, top, r.left, r.top);
      cursor[2] = vertex(right, bottom, r.right, r.bottom);
      cursor[3] = vertex(right, top, r.right, r.top);
      cursor[4] = vertex(right, bottom, r.right, r.bottom);
      cursor[5] = vertex(left, top, r.left, r.top);
      cursor += 6;
      triangles += 2;
      if (triangles * 3 > kFlushTriangles) {
        // The buffer has to be unlocked before drawing; the discarding lock that follows hands out
        // fresh memory while the device may still read the old.
        vertexBuffer->Unlock();
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
        triangles = 0;
        cursor = nullptr;
        locked = SUCCEEDED(vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&cursor), D3DLOCK_DISCARD)) &&
                 cursor != nullptr;
        written = written && locked;
      }
    }
    x += w;
  }
  // After exactly 50 glyphs the new lock is still held with no triangles, so it is unlocked
  // without a draw.
  if (locked) {
    vertexBuffer->Unlock();
    if (triangles > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
  }
  // Reached after a failed lock too, so the caller's states return in either case.
  savedState->Apply();
  return written ? S_OK : E_FAIL;
}
