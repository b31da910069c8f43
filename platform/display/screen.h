// Screen: the one 32-bit framebuffer (0x00RRGGBB words, rows top-down) that windows, window DCs and
// Present draw into. The hosts show it (SdlHost) or capture it (HeadlessHost).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw::display {

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // half-open
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
};

class Screen {
 public:
  // The process's screen, display::State().screen.
  static Screen& Instance();

  // Sizes the screen (TEXTWAYS_SCREEN) and paints the desktop colour.
  // Throws std::bad_alloc, changing nothing, when the pixels cannot be had.
  void Reset(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  uint32_t* Pixels() { return pixels_.data(); }

  // Fills the part of `rect` that lies on the screen.
  void Fill(ScreenRect rect, uint32_t color);
  ScreenRect Bounds() const { return {0, 0, width_, height_}; }

  // Writes `rect` (clipped to the screen) as an 8-bit RGB PNG. Returns false with a message.
  bool WritePng(const std::string& path, ScreenRect rect, std::string* error) const;

  // Bumped by every change, so a host can tell when to show the screen again.
  uint64_t Generation() const { return generation_; }
  void Touch() { ++generation_; }

  static constexpr uint32_t kDesktopColor = 0x003A6EA5;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
  uint64_t generation_ = 0;
};

}  // namespace tw::display
