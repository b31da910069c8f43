// PNG files of 0x00RRGGBB pixels (libpng): the one reader and writer of the screen's captures, the
// gallery's pictures and the tests' readings of both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tw::display {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top-down
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Pixels `stride` words from one row to the next.
struct PixelRows {
  const uint32_t* first = nullptr;
  int width = 0, height = 0;
  size_t stride = 0;
};

// Whether the file says its colours are sRGB (an sRGB chunk), or says nothing of them.
enum class PngColorSpace { Unstated, Srgb };

// Writes 8-bit RGB, no alpha. Returns false with a message.
bool WritePng(const std::string& path, const PixelRows& rows, PngColorSpace space, std::string* error);

// Reads any PNG as 8-bit RGB (alpha dropped). Returns false when the file is missing or not a PNG.
bool ReadPng(const std::string& path, Image* out);

}  // namespace tw::display
