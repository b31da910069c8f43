// d3dx9.h: the part of the D3DX 9 utility library that textways' programs call: the sprite, the font
// object and the colour and vector types. Implemented by platform/d3dx9 on the software device.
#pragma once

#include <d3d9.h>

// All bits set, 0xFFFFFFFF, as the parameters it is passed for are unsigned.
#define D3DX_DEFAULT ((UINT)-1)
#define _FACDD 0x876
// Severity 1 sets the top bit, so FAILED() holds for each code made here: 2905 is 0xB59 and gives
// 0x88760B59.
#define MAKE_DDHRESULT(code) MAKE_HRESULT(1, _FACDD, code)
#define D3DXERR_INVALIDDATA MAKE_DDHRESULT(2905)

struct D3DXVECTOR2 {
  float x = 0, y = 0;
  D3DXVECTOR2() = default;
  D3DXVECTOR2(float x_, float y_) : x(x_), y(y_) {}
};

// Adds no data to the base, so it keeps D3DVECTOR's layout and its pointer passes wherever one to
// the base is expected.
struct D3DXVECTOR3 : D3DVECTOR {
  D3DXVECTOR3() : D3DVECTOR{0, 0, 0} {}
  D3DXVECTOR3(float x_, float y_, float z_) : D3DVECTOR{x_, y_, z_} {}
};

struct D3DXMATRIX : D3DMATRIX {
  // All sixteen elements start at zero, which is not the identity; call D3DXMatrixIdentity before
  // using it as a neutral transform.
  D3DXMATRIX() : D3DMATRIX{} {}
};
D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* out);

// A colour of four floats, nominally 0 to 1. Converting to a DWORD clamps each component to [0, 1],
// scales it by 255 and rounds (x * 255 + 0.5, truncated, in single precision): ARGB with alpha on top.
struct D3DXCOLOR {
  // Red comes first and alpha last, unlike the DWORD form with alpha on top: D3DXCOLOR(1, 0, 0, 1)
  // converts to 0xFFFF0000.
  float r = 0, g = 0, b = 0, a = 0;
  D3DXCOLOR() = default;
  D3DXCOLOR(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Not explicit, so a packed colour converts by itself. 0x80FF0000 gives r = 1 and a = 128 / 255,
  // about 0.502, which converts back to 0x80.
  D3DXCOLOR(DWORD argb)
      : r(((argb >> 16) & 0xff) * (1.0f / 255.0f)),
        g(((argb >> 8) & 0xff) * (1.0f / 255.0f)),
        b((argb & 0xff) * (1.0f / 255.0f)),
        a(((argb >> 24) & 0xff) * (1.0f / 255.0f)) {}
  operator DWORD() const {
    auto channel = [](float f) -> DWORD {
      // The limits are tested before the cast because converting a float outside the DWORD's range
      // is undefined. In between, 0.5 gives 127.5 + 0.5 = 128, or 0x80.
      if (f >= 1.0f) return 0xff;
      if (f <= 0.0f) return 0x00;
      return (DWORD)(f * 255.0f + 0.5f);
    };
    return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
  }
};

// ---- sprite ----------------------------------------------------------------------------------------
#define D3DXSPRITE_DONOTSAVESTATE (1 << 0)
// Each flag has a bit of its own, so they combine with |: ALPHABLEND | SORT_TEXTURE is 0x10 | 0x20
// = 0x30.
#define D3DXSPRITE_DONOTMODIFY_RENDERSTATE (1 << 1)
#define D3DXSPRITE_OBJECTSPACE (1 << 2)
#define D3DXSPRITE_BILLBOARD (1 << 3)
#define D3DXSPRITE_ALPHABLEND (1 << 4)
#define D3DXSPRITE_SORT_TEXTURE (1 << 5)
#define D3DXSPRITE_SORT_DEPTH_FRONTTOBACK (1 << 6)
#define D3DXSPRITE_SORT_DEPTH_BACKTOFRONT (1 << 7)
#define D3DXSPRITE_DO_NOT_ADDREF_TEXTURE (1 << 8)

// Only declared here; the implementation must define both ids exactly once for programs to link.
extern const IID IID_ID3DXSprite;
extern const IID IID_ID3DXFont;

// The order of the methods fixes their vtable slots, after the three of IUnknown. Reordering or
// inserting one breaks callers that are not rebuilt with the implementation.
struct ID3DXSprite : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTransform(D3DXMATRIX* transform) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTransform(const D3DXMATRIX* transform) = 0;
  // Opens a batch that End closes; Draw belongs between the two.
  virtual HRESULT STDMETHODCALLTYPE Begin(DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Draw(IDirect3DTexture9* texture, const RECT* sourceRect,
                                         const D3DXVECTOR3* center, const D3DXVECTOR3* position,
                                         D3DCOLOR color) = 0;
  virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
  virtual HRESULT STDMETHODCALLTYPE End() = 0;
  // For the time before the device's Reset, with OnResetDevice as its counterpart after a
  // successful one.
  virtual HRESULT STDMETHODCALLTYPE OnLostDevice() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnResetDevice() = 0;
};
typedef ID3DXSprite* LPD3DXSPRITE;

// The new object comes back through `sprite`, and the caller ends its use with Release, as for
// other COM objects.
HRESULT WINAPI D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);

// ---- font object -----------------------------------------------------------------------------------
typedef struct _D3DXFONT_DESCA {
  INT Height;
  UINT Width;
  UINT Weight;
  UINT MipLevels;
  BOOL Italic;
  BYTE CharSet;
  BYTE OutputPrecision;
  BYTE Quality;
  BYTE PitchAndFamily;
  // Room for 31 characters and the terminating zero, as LF_FACESIZE is 32.
  CHAR FaceName[LF_FACESIZE];
} D3DXFONT_DESCA;

// The same fields as the ANSI form except for the wide face name, which makes the structure
// larger; the two cannot be cast to each other.
typedef struct _D3DXFONT_DESCW {
  INT Height;
  UINT Width;
  UINT Weight;
  UINT MipLevels;
  BOOL Italic;
  BYTE CharSet;
  BYTE OutputPrecision;
  BYTE Quality;
  BYTE PitchAndFamily;
  WCHAR FaceName[LF_FACESIZE];
} D3DXFONT_DESCW;

struct ID3DXFont : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDescA(D3DXFONT_DESCA* desc) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDescW(D3DXFONT_DESCW* desc) = 0;
  // A BOOL, where nonzero is success; testing it with SUCCEEDED() would take 0, a failure, for
  // success.
  virtual BOOL STDMETHODCALLTYPE GetTextMetricsA(TEXTMETRICA* metrics) = 0;
  virtual BOOL STDMETHODCALLTYPE GetTextMetricsW(TEXTMETRICW* metrics) = 0;
  virtual HDC STDMETHODCALLTYPE GetDC() = 0;
  virtual HRESULT STDMETHODCALLTYPE PreloadCharacters(UINT first, UINT last) = 0;
  virtual HRESULT STDMETHODCALLTYPE PreloadTextA(LPCSTR text, INT count) = 0;
  virtual HRESULT STDMETHODCALLTYPE PreloadTextW(LPCWSTR text, INT count) = 0;
  // Returns an INT, not an HRESULT, so the HRESULT macros do not apply to it.
  virtual INT STDMETHODCALLTYPE DrawTextA(ID3DXSprite* sprite, LPCSTR text, INT count, LPRECT rect,
                                          DWORD format, D3DCOLOR color) = 0;
  virtual INT STDMETHODCALLTYPE DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, LPRECT rect,
                                          DWORD format, D3DCOLOR color) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnLostDevice() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnResetDevice() = 0;
};
typedef ID3DXFont* LPD3DXFONT;

// The character set, precision, quality and pitch are DWORDs here but BYTEs in the description
// structures, which can hold only values up to 255.
HRESULT WINAPI D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels,
                               BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                               DWORD pitchAndFamily, LPCSTR faceName, ID3DXFont** font);
// Differs from the ANSI form only in the face name's type. This header has no macro choosing
// between them, so callers write the A or W themselves.
HRESULT WINAPI D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels,
                               BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                               DWORD pitchAndFamily, LPCWSTR faceName, ID3DXFont** font);
