/*
 * Paints the box with GDI in a fixed order: the fill first, then the text over it, then the old
 * font back into the DC before the new font and the brush are deleted.
 */
#include "frame/text_box.h"

namespace {
constexpr COLORREF kBoxColor = 0x00181840;   // RGB(64, 24, 24)
constexpr COLORREF kTextColor = 0x00FFFF00;  // cyan
}  // namespace

void PaintTextBox(HWND window) {
  HDC dc = GetDC(window);  // the class's shared DC: not released
  RECT box;
  SetRect(&box, 0, 0, 128, 128);
  HBRUSH brush = CreateSolidBrush(kBoxColor);
  FillRect(dc, &box, brush);

  HFONT font = CreateFontW(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           NONANTIALIASED_QUALITY, FF_SWISS | DEFAULT_PITCH, u"궁서");
  HGDIOBJ keptFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kTextColor);
  const WCHAR* text = u"퇴근전 커밋!";
  TextOutW(dc, 6, 20, text, static_cast<int>(wcslen(text)));

  // DeleteObject must not meet a font that is still selected into a DC.
  if (keptFont) SelectObject(dc, keptFont);
  if (font) DeleteObject(font);
  if (brush) DeleteObject(brush);
}
