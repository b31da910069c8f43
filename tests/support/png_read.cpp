/*
 * Decodes a PNG file with libpng's simplified API into one 32-bit word per pixel, so that tests
 * can compare captures with plain colour constants.
 */
#include <png.h>

#include <cstdio>
#include <memory>

#include "tests/support/program_run.h"

namespace tw::test {

bool ReadPng(const std::string& path, Image* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;  // little-endian words read 0xAARRGGBB
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  // Clears the alpha byte: an opaque blue read as 0xFF0000FF becomes 0x0000FF, which equals
  // kClearBlue.
  for (uint32_t& p : pixels) p &= 0x00FFFFFF;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels = std::move(pixels);
  return true;
}

}  // namespace tw::test
