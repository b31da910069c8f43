// Arbitrary bytes as a private font file: registering it, creating a font of any face and drawing
// with it must fail cleanly or work, never crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <windows.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/textways-fuzz-font-" + std::to_string(getpid()) + ".ttf";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  int added = AddFontResourceA(path.c_str());
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 64;
  info.bmiHeader.biHeight = -32;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  // The file's own family is unknown; ask for a few names, one of which a fuzzed name may match.
  for (const char* face : {"2002L", "Fuzz", ""}) {
    HFONT font = CreateFontA(-(static_cast<int>(size % 40) + 1), 0, 0, 0, size % 2 ? FW_BOLD : FW_NORMAL,
                             size % 3 == 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                             size % 5 == 0 ? NONANTIALIASED_QUALITY : ANTIALIASED_QUALITY, 0, face);
    HGDIOBJ oldFont = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    TextOutW(dc, 1, 1, u"Ag가あ", 4);
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  if (added) RemoveFontResourceA(path.c_str());
  return 0;
}
