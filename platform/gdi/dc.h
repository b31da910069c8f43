// Dc: a device context: its selected objects (bitmap, brush, pen, font), its attributes (colours,
// background mode, text alignment, mapping mode, current position) and SaveDC's stack of them.
// A memory DC draws into its selected bitmap; a display DC into the screen through a window's
// client area (clipped to what the window manager says is visible and to the paint clip); a window
// frame DC into the screen over a whole window.
#pragma once

#include <optional>
#include <vector>

#include "gdi/gdi_object.h"
#include "gdi/surface.h"

namespace tw::gdi {

class Bitmap;
class Brush;
class Pen;
class LogicalFont;

class Dc : public GdiObject {
 public:
  enum class Type { Memory, Display, WindowFrame };

  struct State {
    Bitmap* bitmap = nullptr;  // memory DCs only
    Brush* brush = nullptr;
    Pen* pen = nullptr;
    LogicalFont* font = nullptr;
    COLORREF textColor = 0x00000000;  // black
    COLORREF bkColor = 0x00FFFFFF;    // white
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int mapMode = MM_TEXT;
    POINT position{0, 0};
  };

  // A new DC has the stock defaults: the black pen, the white brush, the system font and, for a
  // memory DC, the 1 x 1 monochrome bitmap.
  Dc(Type type, HWND window);

  Type GetType() const { return type_; }
  HWND Window() const { return window_; }
  State& Current() { return state_; }
  const State& Current() const { return state_; }

  // Puts `object` in its slot and returns what was there; null when it cannot be selected (a bitmap
  // into a display DC, or a bitmap that another DC holds).
  GdiObject* Select(GdiObject* object);
  bool Holds(const GdiObject* object) const;

  // SaveDC / RestoreDC: Save returns the new depth (1 for the first); Restore takes a depth
  // (> 0) or a count back from the top (< 0).
  int Save();
  bool Restore(int which);

  // The paint clip: disjoint client rectangles (null lifts it).
  void SetPaintClip(const std::vector<RECT>* paint);

  // Where drawing lands now (a display DC follows its window's current place and covers).
  Surface Target() const;
  // The same, for a call that writes device rows [top, bottom) only.
  Surface Target(int top, int bottom) const;
  // A memory DC's selected bitmap, or null.
  Bitmap* MemoryBitmap() const { return type_ == Type::Memory ? state_.bitmap : nullptr; }
  // After drawing into a target: tells the hosts when the screen changed.
  static void Drawn(const Surface& target);

 private:
  Type type_;
  HWND window_;
  State state_;
  std::vector<State> saved_;
  std::optional<std::vector<RECT>> paintClip_;
};

}  // namespace tw::gdi
