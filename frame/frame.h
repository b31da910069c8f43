// frame: the application frame every program is built on (entry point, window procedure, backdrop,
// Direct3D object and device lifetime, frame pacing). It calls the program's demo through the hooks
// below; the program's row of the frame's settings table chooses which of them are bound.
#pragma once

#include <windows.h>
#include <d3d9.h>

extern IDirect3D9* d3d;
extern IDirect3DDevice9* d3dDevice;

// Hooks each program defines (empty bodies where its demo has nothing for that step):
HRESULT SetUpDemo(HWND window);  // the demo's set-up, run by InitDevice after the device exists;
                                 // a negative result ends the program where the demo says so,
                                 // otherwise return S_OK
void ReleaseDemo();              // the demo's objects, released by Cleanup before the device
void PrepareFrame();             // Render: the demo's preparation before the Clear
void DrawFrame();                // Render: the drawing between BeginScene and EndScene

// Only where the program's row binds them (declared here, defined by the program or its module):
void ToggleFillMode();                 // F1, quad and glyph programs (defined in quads/)
void PaintEllipseAndText(HWND window); // gdi_text_basic
void PaintTextBox(HWND window);        // Space: gdi_text_font, gdi_text_backbuffer
void ComposeFrame(HWND window);        // gdi_text_backbuffer
void PaintKeyedSurface(HWND window);   // gdi_text_colorkey
