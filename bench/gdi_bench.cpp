// GDI text output: TextOutW of strings whose glyphs are already cached, into a 32-bit DIB section.
// Items are glyphs, so the per-glyph cost reads off items_per_second.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstdint>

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
BENCHMARK(BM_TextOutW_40Chars_NonAntialiased);

void BM_TextOutW_40Chars_Antialiased(benchmark::State& state) {
  Run(state, kForty, 40, 512, ANTIALIASED_QUALITY);
}
BENCHMARK(BM_TextOutW_40Chars_Antialiased);

// The text surface's string into its 256 x 256 surface, as the sprite and quad programs draw it.
void BM_TextOutW_TextSurface(benchmark::State& state) {
  Run(state, u"퇴근전 커밋!", 7, 256, NONANTIALIASED_QUALITY);
}
BENCHMARK(BM_TextOutW_TextSurface);

}  // namespace

BENCHMARK_MAIN();
