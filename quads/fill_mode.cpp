// The F1 switch of the quad and glyph programs. It works on the program's device and asks the
// frame for a frame at once.
#include "quads/quads.h"

// The frame's globals and its Render (gated: the pacer may refuse the redraw).
extern IDirect3DDevice9* d3dDevice;
void Render();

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
