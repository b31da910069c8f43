// Display DCs: DCs that draw into the screen through a window's client area (GetDC, BeginPaint)
// or into the whole screen (GetDC(NULL)). Created by platform/user, drawn on by the exported GDI
// functions like any other DC, clipped to what display::VisibleClientRects says and to the paint clip.
#pragma once

#include <vector>

#include <windows.h>

namespace tw::gdi {

// A DC whose origin is hwnd's client origin (the screen's origin when hwnd is null). Its attributes
// and selected objects persist until DeleteDisplayDc, as a class DC's do.
HDC CreateDisplayDc(HWND hwnd);
void DeleteDisplayDc(HDC dc);

// Between BeginPaint and EndPaint: drawing is limited to the union of `paint`'s disjoint rectangles
// (client coordinates; an empty list allows nothing); null lifts it.
void SetDisplayDcPaintClip(HDC dc, const std::vector<RECT>* paint);

// For non-client painting by DefWindowProc: a DC whose origin is the window's outer corner and which
// may draw anywhere on the window (frame and caption), clipped to the screen.
HDC CreateWindowFrameDc(HWND hwnd);

}  // namespace tw::gdi
