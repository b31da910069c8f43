// gdi_text_colorkey: the colour-key rule without Direct3D. Every WM_PAINT builds a 256 x 256 32-bit
// DIB section, fills it with the key, draws a word in green, converts the pixels in place (key ->
// black with alpha 0, text -> opaque green) and copies the result to the window at (50, 50).
#include <windows.h>

#include <cstdlib>

#include "frame/frame.h"
#include "textsurface/textsurface.h"

namespace {
constexpr int kSize = 256;
}  // namespace

HRESULT SetUpDemo(HWND) { return S_OK; }
void ReleaseDemo() {}
void PrepareFrame() {}
void DrawFrame() {}

void PaintKeyedSurface(HWND window) {
  PAINTSTRUCT paint;
  HDC paintDc = BeginPaint(window, &paint);
  HDC memoryDc = CreateCompatibleDC(paintDc);

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kSize;
  info.bmiHeader.biHeight = -kSize;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biXPelsPerMeter = 100;
  info.bmiHeader.biYPelsPerMeter = 100;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ keptBitmap = SelectObject(memoryDc, dib);

  BITMAP record = {};
  GetObjectW(dib, sizeof(record), &record);
  // The pixel memory holds kSize x kSize words whatever the record says.
  const int width = record.bmWidth < kSize ? record.bmWidth : kSize;
  const int height = std::abs(record.bmHeight) < kSize ? std::abs(record.bmHeight) : kSize;

  RECT area;
  SetRect(&area, 0, 0, width, height);
  HBRUSH brush = CreateSolidBrush(ColorKey);
  FillRect(memoryDc, &area, brush);

  HFONT font = CreateTextFont(30);
  SetBkMode(memoryDc, TRANSPARENT);
  SetTextColor(memoryDc, TextColor);
  HGDIOBJ keptFont = SelectObject(memoryDc, font);
  const WCHAR* word = u"원본";
  TextOutW(memoryDc, 40, 30, word, lstrlenW(word));

  if (keptFont) SelectObject(memoryDc, keptFont);
  if (font) DeleteObject(font);
  if (brush) DeleteObject(brush);

  // Without the DC or the section (and its pixels) there is nothing to convert or copy.
  if (memoryDc && dib && bits && keptBitmap) {
    ConvertColorKeyInPlace(static_cast<DWORD*>(bits), width, height);
    BitBlt(paintDc, 50, 50, width, height, memoryDc, 0, 0, SRCCOPY);
  }

  if (keptBitmap) SelectObject(memoryDc, keptBitmap);
  if (dib) DeleteObject(dib);
  if (memoryDc) DeleteDC(memoryDc);
  EndPaint(window, &paint);
}
