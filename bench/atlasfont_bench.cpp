// Text techniques compared on the same 1,000 glyphs a frame (20 lines of 50 printable characters,
// "Arial" with a character height of 21 pixels, on a 640 x 480 target), in one run:
//   AtlasFont/DrawString     the glyph atlas drawn as batched textured triangles
//   D3DXFont/DrawTextA       the D3DX font object
//   Gdi/TextOutW             GDI text into a 32-bpp DIB section
//   Cairo/ShowText           cairo (pixman compositing, FreeType glyphs) drawing the same text with
//                            cairo_show_text, in the face the platform picks for "Arial", at the
//                            same em, into a 640 x 480 ARGB32 image surface painted blue each frame
//   Cairo/ShowGlyphs         the same with glyphs laid out once beforehand (cairo_show_glyphs)
//   Device/ClearOnly         the Clear, BeginScene and EndScene that the two device rows include
// Each reports ns_per_glyph (CPU time per frame / 1,000; ClearOnly is the device rows' fixed part),
// and the D3DX and atlas rows x_cairo, their ns_per_glyph over Cairo/ShowText's (it runs first).
// Then the same 4,096 glyphs drawn by one DrawString and by 256 of 16 (AtlasFont/4096x1 reports
// x_256x16, its time over theirs: linear is 1).
// Time: every figure is this process's CPU time, all threads (the Time column is wall time, the
// CPU column process CPU time, MeasureProcessCPUTime).
#include <benchmark/benchmark.h>

#include <d3d9.h>
#include <d3dx9.h>
#include <windows.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "atlasfont/atlas_font.h"
#include "bench/bench_clock.h"
#include "text/font_matcher.h"

namespace {

constexpr int kLines = 20, kColumns = 50, kGlyphs = kLines * kColumns;
constexpr int kWidth = 640, kHeight = 480;
constexpr D3DCOLOR kTextColour = 0xFFFF00FF, kClearColour = 0xFF0000FF;

// 20 lines of 50 printable, non-space characters, joined by line feeds.
std::string BenchText() {
  std::string text;
  for (int line = 0; line < kLines; ++line) {
    for (int column = 0; column < kColumns; ++column) text += static_cast<char>(33 + (line * 7 + column) % 94);
    if (line + 1 < kLines) text += '\n';
  }
  return text;
}

std::vector<std::u16string> BenchLines() {
  std::vector<std::u16string> lines;
  std::string text = BenchText();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(text.begin() + start, text.begin() + end);
    start = end + 1;
  }
  return lines;
}

// One window and one device for the whole run.
struct Scene {
  HWND window = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;

  Scene() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_CLASSDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = u"atlasfont bench";
    RegisterClassExW(&windowClass);
    window = CreateWindowExW(0, windowClass.lpszClassName, u"atlasfont bench", WS_OVERLAPPEDWINDOW, 100, 100,
                             kWidth + 16, kHeight + 39, nullptr, nullptr, windowClass.hInstance, nullptr);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (d3d == nullptr) return;
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                      &device);
  }
  ~Scene() {
    if (device) device->Release();
    if (d3d) d3d->Release();
    if (window) DestroyWindow(window);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

using bench::ProcessCpuSeconds;

double cairoNsPerGlyph = 0;  // Cairo/ShowText's, once measured

// Frames are timed by hand so that the cost per glyph can be reported in nanoseconds.
class FrameClock {
 public:
  void Start() { start_ = ProcessCpuSeconds(); }
  void Stop() { total_ += ProcessCpuSeconds() - start_; }
  double Report(benchmark::State& state) const {
    state.SetItemsProcessed(state.iterations() * kGlyphs);
    if (state.iterations() <= 0) return 0;
    const double ns = total_ * 1e9 / (static_cast<double>(state.iterations()) * kGlyphs);
    state.counters["ns_per_glyph"] = ns;
    return ns;
  }
  // As Report, with the figure over cairo's.
  void ReportAgainstCairo(benchmark::State& state) const {
    const double ns = Report(state);
    if (ns > 0 && cairoNsPerGlyph > 0) state.counters["x_cairo"] = ns / cairoNsPerGlyph;
  }

 private:
  double start_ = 0, total_ = 0;
};

// Cairo drawing the bench text in the face the platform's font mapper picks for "Arial" (the D3DX
// and GDI rows' request), at their em of 21 pixels, hinted and antialiased as the platform renders
// (FreeType's normal target, grey coverage), magenta on blue.
void CairoText(benchmark::State& state, bool laidOut) {
  tw::text::FontMatcher matcher(TEXTWAYS_FONTS_CONF);
  const std::optional<tw::text::FaceChoice> choice = matcher.Match("Arial", 400, false, 0);
  static FT_Library library = nullptr;  // kept for the run: cairo may hold its faces until exit
  FT_Face face = nullptr;
  if (!choice || (!library && FT_Init_FreeType(&library) != 0) ||
      FT_New_Face(library, choice->path.c_str(), choice->index, &face) != 0)
    return state.SkipWithError("no face for Arial");
  cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  // The FreeType face lives as long as cairo's face (which its caches may keep past the destroy).
  static const cairo_user_data_key_t kFaceKey{};
  cairo_font_face_set_user_data(fontFace, &kFaceKey, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, fontFace);
  cairo_set_font_size(cr, 21.0);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, options);
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  const std::vector<std::u16string> lines16 = BenchLines();
  std::vector<std::string> lines;
  for (const std::u16string& l : lines16) lines.emplace_back(l.begin(), l.end());  // printable ASCII
  // The glyphs of every line, placed once, for cairo_show_glyphs.
  std::vector<std::vector<cairo_glyph_t>> glyphs;
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
  for (size_t i = 0; i < lines.size(); ++i) {
    cairo_glyph_t* list = nullptr;
    int count = 0;
    const double y = 20 + extents.ascent + static_cast<double>(i) * extents.height;
    if (cairo_scaled_font_text_to_glyphs(scaled, 20, y, lines[i].c_str(), -1, &list, &count, nullptr, nullptr,
                                         nullptr) != CAIRO_STATUS_SUCCESS)
      return state.SkipWithError("cairo could not lay out the text");
    glyphs.emplace_back(list, list + count);
    cairo_glyph_free(list);
  }
  FrameClock clock;
  for (auto _ : state) {
    clock.Start();
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0, 1);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (laidOut) {
        cairo_show_glyphs(cr, glyphs[i].data(), static_cast<int>(glyphs[i].size()));
      } else {
        cairo_move_to(cr, 20, 20 + extents.ascent + static_cast<double>(i) * extents.height);
        cairo_show_text(cr, lines[i].c_str());
      }
    }
    cairo_surface_flush(surface);
    clock.Stop();
  }
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) state.SkipWithError(cairo_status_to_string(cairo_status(cr)));
  const double ns = clock.Report(state);
  if (!laidOut) cairoNsPerGlyph = ns;
  cairo_font_options_destroy(options);
  cairo_destroy(cr);
  cairo_font_face_destroy(fontFace);
  cairo_surface_destroy(surface);
}
void BM_CairoShowText(benchmark::State& state) { CairoText(state, false); }
void BM_CairoShowGlyphs(benchmark::State& state) { CairoText(state, true); }
BENCHMARK(BM_CairoShowText)->Name("Cairo/ShowText")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_CairoShowGlyphs)->Name("Cairo/ShowGlyphs")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_AtlasFontDrawString(benchmark::State& state) {
  IDirect3DDevice9* device = TheScene().device;
  if (device == nullptr) return state.SkipWithError("no device");
  AtlasFont font("Arial", 16, 0);
  font.BuildAtlas(device);
  if (FAILED(font.CreateDrawObjects())) return state.SkipWithError("no draw objects");
  const std::string text = BenchText();
  FrameClock clock;
  for (auto _ : state) {
    clock.Start();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kClearColour, 1.0f, 0);
    device->BeginScene();
    font.DrawString(20.0f, 20.0f, kTextColour, text.c_str(), 0);
    device->EndScene();
    clock.Stop();
  }
  clock.ReportAgainstCairo(state);
}
BENCHMARK(BM_AtlasFontDrawString)->Name("AtlasFont/DrawString")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_D3DXFontDrawTextA(benchmark::State& state) {
  IDirect3DDevice9* device = TheScene().device;
  if (device == nullptr) return state.SkipWithError("no device");
  ID3DXFont* font = nullptr;
  if (FAILED(D3DXCreateFontA(device, -21, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial", &font)))
    return state.SkipWithError("no font object");
  const std::string text = BenchText();
  FrameClock clock;
  for (auto _ : state) {
    clock.Start();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kClearColour, 1.0f, 0);
    device->BeginScene();
    RECT area = {20, 20, kWidth, kHeight};
    font->DrawTextA(nullptr, text.c_str(), -1, &area, DT_LEFT | DT_NOCLIP, kTextColour);
    device->EndScene();
    clock.Stop();
  }
  font->Release();
  clock.ReportAgainstCairo(state);
}
BENCHMARK(BM_D3DXFontDrawTextA)->Name("D3DXFont/DrawTextA")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_GdiTextOutW(benchmark::State& state) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HFONT font = CreateFontW(-21, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, u"Arial");
  if (dc == nullptr || bitmap == nullptr || font == nullptr) return state.SkipWithError("no DIB section or font");
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 0, 255));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  const std::vector<std::u16string> lines = BenchLines();
  HBRUSH background = CreateSolidBrush(RGB(0, 0, 255));
  const RECT all = {0, 0, kWidth, kHeight};
  FrameClock clock;
  for (auto _ : state) {
    clock.Start();
    FillRect(dc, &all, background);
    for (size_t i = 0; i < lines.size(); ++i)
      TextOutW(dc, 20, 20 + static_cast<int>(i) * metrics.tmHeight, lines[i].c_str(),
               static_cast<int>(lines[i].size()));
    clock.Stop();
  }
  DeleteObject(background);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  clock.Report(state);
}
BENCHMARK(BM_GdiTextOutW)->Name("Gdi/TextOutW")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// 64 lines of 64 glyphs in a 5-point atlas (8-pixel lines), each line four times the same 16:
// drawn by one call, or by 256 calls of 16 glyphs placed where the one call puts them.
double atlas256x16Seconds = 0;  // the time of the 256 calls, once measured

void AtlasGlyphs4096(benchmark::State& state, bool oneCall) {
  IDirect3DDevice9* device = TheScene().device;
  if (device == nullptr) return state.SkipWithError("no device");
  AtlasFont font("Arial", 5, 0);
  font.BuildAtlas(device);
  if (FAILED(font.CreateDrawObjects())) return state.SkipWithError("no draw objects");
  constexpr char kChunk[] = "0123456789ABCDEF";
  constexpr int kChunks = 4, kRows = 64, kCount = kRows * kChunks * 16;
  std::string all;
  for (int line = 0; line < kRows; ++line) {
    for (int c = 0; c < kChunks; ++c) all += kChunk;
    if (line + 1 < kRows) all += '\n';
  }
  float chunkWidth = 0;
  for (const char* p = kChunk; *p; ++p) {
    const GlyphRect& r = font.glyphRects[*p - AtlasFont::FirstChar];
    chunkWidth += (r.right - r.left) * static_cast<float>(font.atlasWidth) / font.rasterScale;
  }
  const float lineAdvance = (font.glyphRects[0].bottom - font.glyphRects[0].top) * static_cast<float>(font.atlasHeight);
  device->BeginScene();
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    if (oneCall) {
      font.DrawString(0.0f, 0.0f, kTextColour, all.c_str(), 0);
    } else {
      for (int line = 0; line < kRows; ++line)
        for (int c = 0; c < kChunks; ++c)
          font.DrawString(static_cast<float>(c) * chunkWidth, static_cast<float>(line) * lineAdvance, kTextColour,
                          kChunk, 0);
    }
  }
  const double seconds = (ProcessCpuSeconds() - start) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  device->EndScene();
  state.SetItemsProcessed(state.iterations() * kCount);
  state.counters["ns_per_glyph"] = seconds * 1e9 / kCount;
  if (!oneCall) atlas256x16Seconds = seconds;
  else if (atlas256x16Seconds > 0) state.counters["x_256x16"] = seconds / atlas256x16Seconds;
}
void BM_Atlas256x16(benchmark::State& state) { AtlasGlyphs4096(state, false); }
void BM_Atlas4096x1(benchmark::State& state) { AtlasGlyphs4096(state, true); }
BENCHMARK(BM_Atlas256x16)->Name("AtlasFont/256x16")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Atlas4096x1)->Name("AtlasFont/4096x1")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_ClearOnly(benchmark::State& state) {
  IDirect3DDevice9* device = TheScene().device;
  if (device == nullptr) return state.SkipWithError("no device");
  FrameClock clock;
  for (auto _ : state) {
    clock.Start();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kClearColour, 1.0f, 0);
    device->BeginScene();
    device->EndScene();
    clock.Stop();
  }
  clock.Report(state);
}
BENCHMARK(BM_ClearOnly)->Name("Device/ClearOnly")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
