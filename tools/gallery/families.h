// The six technique families of the scaling sweep and of a user's own text, each as a program
// would write it on the platform's Win32 and Direct3D 9 calls and the project's textsurface/,
// quads/ and atlasfont/ code:
//   gdi-window       GDI text straight into the window's DC
//   dib-quad         GDI text into a DIB, through the colour key into a texture, drawn as one quad
//   dib-glyph-quads  the same texture, one quad per glyph cut from it (20 quads a draw)
//   atlas            the glyph atlas (AtlasFont)
//   fontobj          the D3DX font object, each line its own DrawText
//   fontobj-sprite   the font object drawing through one sprite batch
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <memory>
#include <string>
#include <vector>

namespace families {

// The face every family asks for. An empty face: each family's own sample font (the sweep's: GDI
// and the DIB in "궁서" with a 16-pixel cell, the atlas in 12-point Arial, the font object in Arial
// with a 14-pixel em).
struct FamilyFont {
  std::u16string face;  // empty: the families' own fonts
  int emPixels = 16;    // the em height in the device's pixels (at the DPI in force)
  int weight = FW_NORMAL;
  bool italic = false;
};

// Where the text starts in the client area, and the sweep's line step.
constexpr int kOriginX = 8, kOriginY = 8;
constexpr int kSweepLineStep = 18;

// One technique: Prepare builds what a text of these lines needs once (as the programs do at
// set-up), Frame draws one frame of it, lines `lineStep` pixels apart.
class Family {
 public:
  virtual ~Family() = default;
  virtual bool Prepare(const std::vector<std::u16string>& lines, int lineStep) = 0;
  virtual void Frame() = 0;
};

// The names above, in report order.
const std::vector<std::string>& Names();

// The family of that name drawing into `window` with `device` (either may be borrowed for the
// family's life), or null for an unknown name.
std::unique_ptr<Family> Make(const std::string& name, HWND window, IDirect3DDevice9* device, const FamilyFont& font);

}  // namespace families
