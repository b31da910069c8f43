// device: the program's Direct3D object and windowed device, and the frame skeleton drawn with them.
#pragma once

#include <windows.h>

// Creates d3d and d3dDevice for the window, then runs the demo's set-up. S_OK, or E_FAIL when the
// object or the device cannot be created, or the set-up's failure.
HRESULT InitDevice(HWND window);
// One frame: the demo's preparation, Clear to the program's colour, the demo's drawing inside the
// scene, Present. Returns at once without a device (and, gated, when the pacer refuses).
void Render();
// Releases the demo's objects, then the device, then the Direct3D object, clearing each pointer.
void Cleanup();
