// Picture: an RGB raster (0x00RRGGBB words, rows top-down) that the gallery loads, crops, scales,
// labels and writes as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gallery {

class Picture {
 public:
  Picture() = default;
  Picture(int width, int height, uint32_t fill);

  static bool Load(const std::string& path, Picture* out);
  // Written whole or not at all; false with `error` ("cannot write: <reason>") when it could not be.
  bool Save(const std::string& path, std::string* error = nullptr) const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  void Set(int x, int y, uint32_t color);

  // The part of (x, y, w, h) inside the picture.
  Picture Crop(int x, int y, int w, int h) const;
  // Each pixel as a factor x factor block: single pixels stay visible.
  Picture Enlarge(int factor) const;
  // Averages factor x factor blocks.
  Picture Reduce(int factor) const;

  void Fill(int x, int y, int w, int h, uint32_t color);
  void Draw(const Picture& source, int x, int y);
  // Text in a sans face of `pixelHeight` em; returns the width drawn.
  int Label(const std::string& utf8, int x, int y, int pixelHeight, uint32_t color);

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace gallery
