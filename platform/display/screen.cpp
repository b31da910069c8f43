// Screen: the virtual screen's framebuffer and its captures (display/png.h).
#include "display/screen.h"

#include <algorithm>

#include "display/png.h"

#include "display/display_state.h"
#include "runtime/quote.h"

namespace tw::display {

Screen& Screen::Instance() { return State().screen; }

void Screen::Reset(int width, int height) {
  // The new pixels are built before any member changes, so a failed allocation leaves the old size
  // and contents whole. A negative size counts as 0.
  std::vector<uint32_t> pixels(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), kDesktopColor);
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_ = std::move(pixels);
  Touch();
}

void Screen::Fill(ScreenRect rect, uint32_t color) {
  // Clipping keeps the row pointers inside the framebuffer: left -10 and right 20 fill columns 0
  // to 19. A rectangle wholly off the screen returns before Touch, so the generation does not
  // move.
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, width_);
  rect.bottom = std::min(rect.bottom, height_);
  if (rect.Empty()) return;
  for (int y = rect.top; y < rect.bottom; ++y) std::fill(Row(y) + rect.left, Row(y) + rect.right, color);
  Touch();
}

bool Screen::WritePng(const std::string& path, ScreenRect rect, std::string* error) const {
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, width_);
  rect.bottom = std::min(rect.bottom, height_);
  if (rect.Empty()) {
    if (error) *error = "capture " + Quoted(path) + ": the area lies off the screen";
    return false;
  }
  // The stride stays the full screen width, since the rows of the cut-out lie that far apart in
  // memory.
  const PixelRows rows{Row(rect.top) + rect.left, rect.Width(), rect.Height(), static_cast<size_t>(width_)};
  if (tw::display::WritePng(path, rows, PngColorSpace::Unstated, error)) return true;
  if (error) *error = "capture " + Quoted(path) + ": " + *error;
  return false;
}

}  // namespace tw::display
