// gdi_text_basic: an ellipse and a line of text painted with GDI straight into the window on every
// WM_PAINT, in the DC's default pen, brush and font. The Direct3D device is created but never drawn with.
#include <windows.h>

#include "frame/frame.h"

namespace {
constexpr COLORREF kTextColor = 0x000000FF;        // red
constexpr COLORREF kTextBackground = 0x0000FFFF;  // yellow: the default background mode is opaque
}  // namespace

HRESULT SetUpDemo(HWND) { return S_OK; }
void ReleaseDemo() {}
void PrepareFrame() {}
void DrawFrame() {}

void PaintEllipseAndText(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  Ellipse(dc, 10, 10, 200, 90);
  SetTextColor(dc, kTextColor);
  SetBkColor(dc, kTextBackground);
  TextOutW(dc, 100, 100, u"Beautiful Korea", 15);
  EndPaint(window, &paint);
}
