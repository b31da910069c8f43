// gdi_text_font: paints nothing on WM_PAINT; Space draws the text box (text_box.cpp) into the window,
// where it stays until something covers it. The Direct3D device is created but never drawn with.
#include <windows.h>

#include "frame/frame.h"

HRESULT SetUpDemo(HWND) { return S_OK; }
void ReleaseDemo() {}
void PrepareFrame() {}
void DrawFrame() {}
