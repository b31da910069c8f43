/*
 * Creates, prepares, measures and releases the GDI objects behind a TextSurface. A surface is made
 * either in one call by CreateTextSurface, or by CreateTextSurfaceDc followed by
 * RecreateTextSurfaceBitmap for each new size. In both forms the caller sets the font first, and
 * the objects the DC held originally are remembered in the surface. ReleaseTextSurface relies on
 * these to free the bitmap and font from the DC before deleting them.
 */
#include "textsurface/textsurface.h"

namespace {

constexpr const WCHAR* kFaceName = u"궁서";
constexpr LONG kPixelsPerMeter = 100;

// On failure both the returned handle and *bits are null. The pixel memory belongs to the bitmap
// and goes away with it.
HBITMAP CreateSurfaceBitmap(HDC dc, int width, int height, DWORD** bits) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = 0;
  info.bmiHeader.biXPelsPerMeter = kPixelsPerMeter;
  info.bmiHeader.biYPelsPerMeter = kPixelsPerMeter;
  void* memory = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  *bits = bitmap ? static_cast<DWORD*>(memory) : nullptr;
  return bitmap;
}

void FillWithKey(HDC dc, int width, int height) {
  // ColorKey can serve as a COLORREF and as a pixel word because its red and blue bytes are equal,
  // so their swapped order makes no difference.
  HBRUSH key = CreateSolidBrush(ColorKey);
  RECT area = {0, 0, width, height};
  FillRect(dc, &area, key);
  DeleteObject(key);
}

// Selects the font and sets the text attributes; keeps the DC's initial font.
void PrepareText(TextSurface* surface) {
  HGDIOBJ previous = SelectObject(surface->dc, surface->font);
  // Only the first replaced font is the DC's own. A second preparation would get the surface's
  // font back here and must not record it.
  if (!surface->initialFont) surface->initialFont = previous;
  SetBkMode(surface->dc, TRANSPARENT);
  SetTextColor(surface->dc, TextColor);
}

}  // namespace

HFONT CreateTextFont(int height) {
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kFaceName);
}

void CreateTextSurface(TextSurface* surface, int width, int height, bool prepare) {
  surface->width = width;
  surface->height = height;
  surface->dc = CreateCompatibleDC(nullptr);
  surface->bitmap = CreateSurfaceBitmap(surface->dc, width, height, &surface->bits);
  // An unprepared surface keeps null initial handles, which tells the release that nothing was
  // selected.
  if (!prepare) return;
  surface->initialBitmap = SelectObject(surface->dc, surface->bitmap);
  HBRUSH key = CreateSolidBrush(ColorKey);
  HGDIOBJ previousFont = SelectObject(surface->dc, surface->font);
  surface->initialFont = previousFont;
  RECT area = {0, 0, width, height};
  FillRect(surface->dc, &area, key);
  SetBkMode(surface->dc, TRANSPARENT);
  SetTextColor(surface->dc, TextColor);
  // FillRect takes the brush directly without selecting it into the DC, so it can be deleted here.
  DeleteObject(key);
}

void CreateTextSurfaceDc(TextSurface* surface, bool prepare) {
  surface->dc = CreateCompatibleDC(nullptr);
  if (prepare) PrepareText(surface);
}

void RecreateTextSurfaceBitmap(TextSurface* surface, int width, int height) {
  // The new pointer stays in a local until the section is selected, so a failure leaves the
  // surface's own fields intact.
  DWORD* bits = nullptr;
  HBITMAP bitmap = CreateSurfaceBitmap(surface->dc, width, height, &bits);
  HGDIOBJ previous = bitmap ? SelectObject(surface->dc, bitmap) : nullptr;
  if (previous) {
    if (!surface->initialBitmap)
      surface->initialBitmap = previous;  // the DC's own bitmap is kept for the release, never deleted
    else if (previous == surface->bitmap)
      DeleteObject(previous);  // last frame's section: one exists at a time
    surface->bitmap = bitmap;
    surface->bits = bits;
    surface->width = width;
    surface->height = height;
  } else if (bitmap) {
    DeleteObject(bitmap);  // could not be selected: the surface keeps its section and size
  }
  // Width and height are the new ones after success and the old ones after failure, so the fill
  // always matches the section in the DC.
  if (surface->bitmap) FillWithKey(surface->dc, surface->width, surface->height);
}

void ReleaseTextSurface(TextSurface* surface) {
  // The originals go back first, because GDI objects must not be deleted while selected into a DC.
  if (surface->dc) {
    if (surface->initialBitmap) SelectObject(surface->dc, surface->initialBitmap);
    if (surface->initialFont) SelectObject(surface->dc, surface->initialFont);
  }
  if (surface->bitmap) DeleteObject(surface->bitmap);
  if (surface->font) DeleteObject(surface->font);
  if (surface->dc) DeleteDC(surface->dc);
  *surface = TextSurface{};
}

int MeasureText(HDC dc, const WCHAR* text, int count, TextExtent* extent) {
  GetTextExtentPoint32W(dc, text, count, extent);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  // The call above has just set cy, so this adds to a fresh height: 20 with an external leading of
  // 3 gives 23.
  extent->cy += metrics.tmExternalLeading;
  return 0;
}

