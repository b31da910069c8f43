// wingdi_defs.h: gdi32's and msimg32's records, constants and functions (part of windows.h).
#pragma once

// Blue comes first in memory, so a little-endian 32-bit pixel reads as 0x00RRGGBB. Pure red is
// 0x00FF0000 there but 0x000000FF as a COLORREF, and copying one into the other swaps red and
// blue.
typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // The sign sets the row order: a positive height stores the bottom row first, a negative one the
  // top row first. Use the absolute value when computing sizes.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;
// Stops the build if a typedef change alters the layout, which would break code that reads or
// writes this header as raw bytes.
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Declared with one entry but used as a variable tail. A 256-colour table needs 40 + 256 * 4 =
  // 1064 bytes, so such a record must be allocated larger than sizeof(BITMAPINFO). With
  // BI_BITFIELDS the tail holds three DWORD colour masks instead.
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;
static_assert(sizeof(BITMAPINFO) == 44, "BITMAPINFO is 44 bytes");

// Holds a pointer, so it is larger here than in a 32-bit build; GetObject checks the size it is given.
typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // The distance between rows in bytes, padding included. In a DIB section rows are padded to 4
  // bytes: 3 pixels at 24 bits take 9 bytes but occupy 12. Step through rows with this value, not
  // with width times pixel size.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *LPBITMAP;

typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
} LOGBRUSH;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  // A POINT, although only x gives the pen width; y is unused.
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN;

#define LF_FACESIZE 32
typedef struct tagLOGFONTW {
  // A negative height asks for the character height without internal leading, a positive one for
  // the whole cell, and 0 for a default. For 12 points at 96 dots per inch the usual value is -(12
  // * 96 / 72) = -16.
  LONG lfHeight;
  LONG lfWidth;
  // Counted in tenths of a degree, so 900 is a quarter turn.
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // The terminator is part of the 32 elements, so a face name has at most 31 characters.
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW;

// Matches LOGFONTW up to the face name, then differs in size: 28 + 32 = 60 bytes against 28 + 64 =
// 92. One must not be cast to the other.
typedef struct tagLOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA;

typedef struct tagTEXTMETRICW {
  // The sum of ascent and descent. Internal leading is already inside it, while external leading
  // is extra space that a caller adds between lines.
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *LPTEXTMETRICW;

typedef struct tagTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  // These four characters are one byte each here but two in TEXTMETRICW, so the fields after them
  // sit at other offsets: tmItalic is at 48 here and at 52 there.
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA, *LPTEXTMETRICA;

// The advance of a character is abcA + abcB + abcC. The outer two are signed because a glyph may
// overhang its cell: -1 + 9 + -1 advances 7 pixels though the black part is 9 wide.
typedef struct _ABC {
  int abcA;
  UINT abcB;
  int abcC;
} ABC, *LPABC;

// Bitmaps.
#define BI_RGB 0L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// Raster operations.
#define SRCCOPY 0x00CC0020
// Bits 16 to 23 of a raster code are a truth table, with source 0xCC, destination 0xAA and pattern
// 0xF0. So 0xCC | 0xAA gives the 0xEE here, AND gives the 0x88 of SRCAND, and XOR the 0x66 of
// SRCINVERT.
#define SRCPAINT 0x00EE0086
// Masked drawing pairs this with SRCPAINT: AND with a mask first clears the shape's pixels to
// black, then OR adds the image, whose surroundings must be black.
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
#define PATCOPY 0x00F00021

// Background modes, text alignment, mapping modes.
#define TRANSPARENT 1
#define OPAQUE 2
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the TA_RIGHT bit (6 = 4 + 2), so a test for TA_RIGHT alone also matches centred text.
// Mask with TA_CENTER and compare the whole result.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
// Contains the TA_BOTTOM bit (24 = 16 + 8), so mask with TA_BASELINE before telling the vertical
// alignments apart.
#define TA_BASELINE 24
#define MM_TEXT 1
#define GDI_ERROR 0xFFFFFFFFL
// Cannot clash with a colour made by RGB, which leaves the top byte zero.
#define CLR_INVALID 0xFFFFFFFF

// ExtTextOut options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010

// Font weights, character sets, precisions, qualities, pitch and family.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define FW_BLACK 900
#define ANSI_CHARSET 0
// Not zero, so a LOGFONT that was merely cleared asks for ANSI_CHARSET instead.
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define HANGEUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family sits in the high four bits and the pitch in the low ones, so they combine with OR:
// VARIABLE_PITCH | FF_SWISS is 0x22.
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)
// Reads backwards in tmPitchAndFamily: the bit is set for a variable-pitch font and clear for a
// fixed-pitch one.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5

// GetDeviceCaps indices.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
// Pixels per logical inch, the factor for turning points into pixels: points * value / 72.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
// A result for the TECHNOLOGY index. It shares the DT_ prefix with the DrawText formats, where
// DT_CENTER is also 1, but the two sets are unrelated.
#define DT_RASDISPLAY 1
// The RC_ values are bits in the RASTERCAPS result, to be tested with AND, and not indices for
// GetDeviceCaps.
#define RC_BITBLT 1
#define RC_STRETCHBLT 0x0800
#define RC_DI_BITMAP 0x0080

// Device contexts and objects.
HDC WINAPI CreateCompatibleDC(HDC dc);
BOOL WINAPI DeleteDC(HDC dc);
// Returns the object that was selected before. Keep it and select it back before deleting the new
// object or the DC, because an object should not be deleted while a DC still uses it.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
HGDIOBJ WINAPI GetStockObject(int index);
HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);
// The buffer's type follows from the kind of handle: BITMAP or DIBSECTION for a bitmap, LOGFONTW
// for a font. HANDLE is void*, so the compiler cannot catch a mismatch.
int WINAPI GetObjectW(HANDLE object, int size, LPVOID buffer);
int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer);
DWORD WINAPI GetObjectType(HGDIOBJ object);
int WINAPI GetDeviceCaps(HDC dc, int index);
int WINAPI SaveDC(HDC dc);
// A positive value names a level returned by SaveDC, while a negative one counts back from the
// latest, so -1 undoes the most recent save.
BOOL WINAPI RestoreDC(HDC dc, int saved);

// Bitmaps.
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                DWORD offset);
// Takes its format from the given DC. A new memory DC holds a 1 by 1 monochrome bitmap, so pass
// the screen or window DC to get a colour bitmap.
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);

// Brushes and pens.
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HPEN WINAPI CreatePen(int style, int width, COLORREF color);

// Attributes.
int WINAPI SetBkMode(HDC dc, int mode);
int WINAPI GetBkMode(HDC dc);
// Returns the previous colour, which lets a caller put it back after drawing. The same pattern
// holds for the text colour, background mode and alignment setters.
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
COLORREF WINAPI GetBkColor(HDC dc);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
COLORREF WINAPI GetTextColor(HDC dc);
UINT WINAPI SetTextAlign(HDC dc, UINT align);
UINT WINAPI GetTextAlign(HDC dc);
int WINAPI SetMapMode(HDC dc, int mode);
int WINAPI GetMapMode(HDC dc);

// Drawing.
BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
// Outlines with the current pen and fills with the current brush. The right and bottom edges are
// excluded, so 0 to 10 covers pixels 0 to 9.
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                   DWORD rop);
BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, DWORD rop);
// The last argument is a COLORREF key: source pixels of that exact colour are skipped. Blended
// edge pixels that only come close to the key are still drawn.
BOOL WINAPI TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX,
                           int sourceY, int sourceWidth, int sourceHeight, UINT transparent);
COLORREF WINAPI GetPixel(HDC dc, int x, int y);
COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);

// Fonts and text.
HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                         DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                         DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font);
HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font);
BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
// With ETO_OPAQUE the rectangle is filled with the background colour even if count is 0, a common
// way to paint a solid area without a brush. A non-null dx supplies the advance for each character
// in place of the font's own.
BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                        const INT* dx);
BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                        const INT* dx);
// Measures a single line; line breaks in the text do not start a new one.
BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size);
// Both ends are included, so the array needs last - first + 1 entries: 26 for 'A' to 'Z'.
BOOL WINAPI GetCharABCWidthsW(HDC dc, UINT first, UINT last, LPABC widths);
BOOL WINAPI GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics);
int WINAPI GetTextFaceW(HDC dc, int count, LPWSTR face);
int WINAPI AddFontResourceA(LPCSTR fileName);
int WINAPI AddFontResourceW(LPCWSTR fileName);
// FR_PRIVATE: the font is the process's own (every font added here is); reserved must be null.
#define FR_PRIVATE 0x10
#define FR_NOT_ENUM 0x20
int WINAPI AddFontResourceExW(LPCWSTR fileName, DWORD flags, PVOID reserved);
// Pass the same name and flags that were used to add the font, otherwise the removal does not
// match it.
BOOL WINAPI RemoveFontResourceExW(LPCWSTR fileName, DWORD flags, PVOID reserved);
BOOL WINAPI RemoveFontResourceA(LPCSTR fileName);
BOOL WINAPI RemoveFontResourceW(LPCWSTR fileName);
