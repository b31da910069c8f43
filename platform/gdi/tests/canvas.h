// A tiny 32-bit DIB section selected into a memory DC, for exact pixel checks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace tw::test {

inline BITMAPINFO DibHeader(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  uint32_t* bits = nullptr;
  int width = 0, height = 0;

  // A top-down canvas (rows from the top in memory) filled with `fill` (a 0x00RRGGBB word).
  Canvas(int w, int h, uint32_t fill = 0) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = DibHeader(w, -h);
    void* memory = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = static_cast<uint32_t*>(memory);
    oldBitmap = SelectObject(dc, bitmap);
    Fill(fill);
  }
  ~Canvas() {
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void Fill(uint32_t word) {
    for (int i = 0; i < width * height; ++i) bits[i] = word;
  }
  uint32_t At(int x, int y) const { return bits[y * width + x]; }
  std::vector<uint32_t> Pixels() const { return std::vector<uint32_t>(bits, bits + width * height); }
};

}  // namespace tw::test
