// The F1 switch of the quad and glyph programs. It works on the program's device and asks the
// frame for a frame at once.
#include "frame/device.h"  // Render (gated: the pacer may refuse the redraw)
#include "frame/frame.h"   // d3dDevice
#include "quads/quads.h"

namespace {
bool wireframe = false;  // starts solid, the device default
}

void ToggleFillMode() {
  if (d3dDevice) {
    if (!wireframe) {
      d3dDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
      wireframe = true;
    } else {
      d3dDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
      wireframe = false;
    }
  }
  Render();
}
