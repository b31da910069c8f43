// gdi_text_backbuffer: every frame is composed off screen (a bitmap as large as the client area,
// filled dark blue, with the pacer's rate written in it) and copied to the window with
// TransparentBlt, magenta left out. Frames come from WM_PAINT and from the pacer's Tick; Space draws
// the text box straight into the window until the next frame covers it.
#include <windows.h>

#include "frame/frame.h"
#include "frame/pacer.h"

namespace {

constexpr COLORREF kFillColor = 0x00641414;    // RGB(20, 20, 100)
constexpr COLORREF kTransparent = 0x00FF00FF;  // magenta
constexpr size_t kBufferLength = 512;

// The readout, in the DC's own state: default font, black on opaque white.
void DrawFpsText(HWND, HDC dc) {
  WCHAR buffer[kBufferLength];
  swprintf(buffer, kBufferLength, u"FPS ; %0.2f", static_cast<double>(framePacer.rate));
  TextOutW(dc, 10, 16, buffer, static_cast<int>(wcslen(buffer)));
}

}  // namespace

HRESULT SetUpDemo(HWND) { return S_OK; }
void ReleaseDemo() {}
void PrepareFrame() {}
void DrawFrame() {}

void ComposeFrame(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const int width = client.right;
  const int height = client.bottom;

  HDC windowDc = GetDC(window);  // the class's shared DC: not released
  HDC memoryDc = CreateCompatibleDC(windowDc);
  HBITMAP frame = CreateCompatibleBitmap(windowDc, width, height);
  HGDIOBJ keptBitmap = SelectObject(memoryDc, frame);

  HBRUSH brush = CreateSolidBrush(kFillColor);
  FillRect(memoryDc, &client, brush);
  if (brush) DeleteObject(brush);

  DrawFpsText(window, memoryDc);
  TransparentBlt(windowDc, 0, 0, width, height, memoryDc, 0, 0, width, height, kTransparent);

  if (keptBitmap) SelectObject(memoryDc, keptBitmap);
  if (frame) DeleteObject(frame);
  if (memoryDc) DeleteDC(memoryDc);
}
