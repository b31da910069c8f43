// frame: the application frame every program is built on (entry point, window procedure, backdrop,
// Direct3D object and device lifetime, frame pacing). It calls the program's demo through the hooks
// below, and the functions its row in programs/programs.def binds.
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
