// Screen: the virtual screen's framebuffer and its PNG output (libpng, 8-bit RGB, no alpha).
#include "display/screen.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

#include "display/display_state.h"

namespace tw::display {

Screen& Screen::Instance() { return State().screen; }

void Screen::Reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<size_t>(width_) * height_, kDesktopColor);
  Touch();
}

void Screen::Fill(ScreenRect rect, uint32_t color) {
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, width_);
  rect.bottom = std::min(rect.bottom, height_);
  if (rect.Empty()) return;
  for (int y = rect.top; y < rect.bottom; ++y) std::fill(Row(y) + rect.left, Row(y) + rect.right, color);
  Touch();
}

namespace {

struct PngFile {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngFile() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
};

}  // namespace

bool Screen::WritePng(const std::string& path, ScreenRect rect, std::string* error) const {
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, width_);
  rect.bottom = std::min(rect.bottom, height_);
  if (rect.Empty()) {
    if (error) *error = "capture " + path + ": the area lies off the screen";
    return false;
  }
  PngFile out;
  out.file = std::fopen(path.c_str(), "wb");
  if (!out.file) {
    if (error) *error = "capture: cannot open " + path + " for writing";
    return false;
  }
  out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (out.png) out.info = png_create_info_struct(out.png);
  if (!out.png || !out.info) {
    if (error) *error = "capture " + path + ": libpng could not start";
    return false;
  }
  std::vector<png_byte> row(static_cast<size_t>(rect.Width()) * 3);
  if (setjmp(png_jmpbuf(out.png))) {
    if (error) *error = "capture " + path + ": libpng failed while writing";
    return false;
  }
  png_init_io(out.png, out.file);
  png_set_IHDR(out.png, out.info, rect.Width(), rect.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(out.png, out.info);
  for (int y = rect.top; y < rect.bottom; ++y) {
    const uint32_t* src = Row(y) + rect.left;
    for (int x = 0; x < rect.Width(); ++x) {
      row[x * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(out.png, row.data());
  }
  png_write_end(out.png, nullptr);
  if (std::fflush(out.file) != 0) {
    if (error) *error = "capture " + path + ": write failed";
    return false;
  }
  return true;
}

}  // namespace tw::display
