// GDI text output: TextOutW of strings whose glyphs are already cached, into a 32-bit DIB section.
// Items are glyphs, so the per-glyph cost reads off items_per_second.
// Time: the CPU column, and every figure derived from it, is this process's CPU time, all threads
// (MeasureProcessCPUTime); the Time column is wall time.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

struct Surface {
  HDC dc;
  HBITMAP dib;
  HGDIOBJ oldBitmap, oldFont;
  HFONT font;
  uint32_t* bits = nullptr;

  Surface(int size, DWORD quality) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* memory = nullptr;
    dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = static_cast<uint32_t*>(memory);
    for (int i = 0; i < size * size; ++i) bits[i] = 0x00FF00FF;
    oldBitmap = SelectObject(dc, dib);
    font = CreateFontW(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, quality, 0, u"궁서");
    oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 255, 0));
  }
  ~Surface() {
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(dib);
    DeleteDC(dc);
  }
};

void Run(benchmark::State& state, const char16_t* text, int count, int size, DWORD quality) {
  Surface surface(size, quality);
  TextOutW(surface.dc, 0, 0, text, count);  // renders and caches the glyphs
  for (auto _ : state) {
    TextOutW(surface.dc, 0, 0, text, count);
    benchmark::DoNotOptimize(surface.bits[0]);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// 40 characters of mixed Latin and Hangul.
const char16_t kForty[] = u"Beautiful Korea 퇴근전 커밋! asFF 고고씽 0123456";
static_assert(sizeof(kForty) / sizeof(kForty[0]) - 1 == 40);

void BM_TextOutW_40Chars_NonAntialiased(benchmark::State& state) {
  Run(state, kForty, 40, 512, NONANTIALIASED_QUALITY);
}
BENCHMARK(BM_TextOutW_40Chars_NonAntialiased)->MeasureProcessCPUTime();

void BM_TextOutW_40Chars_Antialiased(benchmark::State& state) {
  Run(state, kForty, 40, 512, ANTIALIASED_QUALITY);
}
BENCHMARK(BM_TextOutW_40Chars_Antialiased)->MeasureProcessCPUTime();

// The text surface's string into its 256 x 256 surface, as the sprite and quad programs draw it.
void BM_TextOutW_TextSurface(benchmark::State& state) {
  Run(state, u"퇴근전 커밋!", 7, 256, NONANTIALIASED_QUALITY);
}
BENCHMARK(BM_TextOutW_TextSurface)->MeasureProcessCPUTime();

// The same seven glyphs rendered by FreeType itself every time (1-bit, 20-pixel cell of the face the
// mapper gives "궁서" there, Nanum Myeongjo) and written into a 256 x 256 buffer: what TextOutW costs
// without its caches.
std::string MonoGungseoFile() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("NanumMyeongjo"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::string path;
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return path;
}

void BM_FreeTypeDirect_TextSurface(benchmark::State& state) {
  FT_Library library;
  FT_Face face;
  std::string path = MonoGungseoFile();
  if (FT_Init_FreeType(&library) || path.empty() || FT_New_Face(library, path.c_str(), 0, &face)) {
    state.SkipWithError("no face");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 17);
  std::vector<uint32_t> pixels(256 * 256, 0x00FF00FF);
  const char16_t text[] = u"퇴근전 커밋!";
  for (auto _ : state) {
    int pen = 0;
    for (int i = 0; i < 7; ++i) {
      FT_Load_Char(face, text[i], FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
      const FT_Bitmap& b = face->glyph->bitmap;
      int left = pen + face->glyph->bitmap_left, top = 16 - face->glyph->bitmap_top;
      for (unsigned y = 0; y < b.rows; ++y)
        for (unsigned x = 0; x < b.width; ++x) {
          int px = left + static_cast<int>(x), py = top + static_cast<int>(y);
          if (px < 0 || py < 0 || px >= 256 || py >= 256) continue;
          if (b.buffer[y * b.pitch + x / 8] & (0x80 >> (x % 8))) pixels[py * 256 + px] = 0x0000FF00;
        }
      pen += static_cast<int>(face->glyph->advance.x >> 6);
    }
    benchmark::DoNotOptimize(pixels[0]);
  }
  state.SetItemsProcessed(state.iterations() * 7);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeDirect_TextSurface)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
