// Text techniques compared on the same 1,000 glyphs a frame (20 lines of 50 printable characters,
// "Arial" with a character height of 21 pixels, on a 640 x 480 target), in one run:
//   AtlasFont/DrawString     the glyph atlas drawn as batched textured triangles
//   D3DXFont/DrawTextA       the D3DX font object
//   Gdi/TextOutW             GDI text into a 32-bpp DIB section
//   Device/ClearOnly         the Clear, BeginScene and EndScene that the two device rows include
// Each reports ns_per_glyph (time per frame / 1,000; ClearOnly is the device rows' fixed part).
// Then the same 4,096 glyphs drawn by one DrawString and by 256 of 16 (AtlasFont/4096x1 reports
// x_256x16, its time over theirs: linear is 1).
#include <benchmark/benchmark.h>

#include <d3d9.h>
#include <d3dx9.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "atlasfont/atlas_font.h"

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

// Frames are timed by hand so that the cost per glyph can be reported in nanoseconds.
class FrameClock {
 public:
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Stop() { total_ += std::chrono::steady_clock::now() - start_; }
  void Report(benchmark::State& state) const {
    const double ns = std::chrono::duration<double, std::nano>(total_).count();
    if (state.iterations() > 0) state.counters["ns_per_glyph"] = ns / (static_cast<double>(state.iterations()) * kGlyphs);
    state.SetItemsProcessed(state.iterations() * kGlyphs);
  }

 private:
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::duration total_{};
};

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
  clock.Report(state);
}
BENCHMARK(BM_AtlasFontDrawString)->Name("AtlasFont/DrawString")->Unit(benchmark::kMicrosecond);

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
  clock.Report(state);
}
BENCHMARK(BM_D3DXFontDrawTextA)->Name("D3DXFont/DrawTextA")->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_GdiTextOutW)->Name("Gdi/TextOutW")->Unit(benchmark::kMicrosecond);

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
  const auto start = std::chrono::steady_clock::now();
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
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(std::max<int64_t>(1, state.iterations()));
  device->EndScene();
  state.SetItemsProcessed(state.iterations() * kCount);
  state.counters["ns_per_glyph"] = seconds * 1e9 / kCount;
  if (!oneCall) atlas256x16Seconds = seconds;
  else if (atlas256x16Seconds > 0) state.counters["x_256x16"] = seconds / atlas256x16Seconds;
}
void BM_Atlas256x16(benchmark::State& state) { AtlasGlyphs4096(state, false); }
void BM_Atlas4096x1(benchmark::State& state) { AtlasGlyphs4096(state, true); }
BENCHMARK(BM_Atlas256x16)->Name("AtlasFont/256x16")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Atlas4096x1)->Name("AtlasFont/4096x1")->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_ClearOnly)->Name("Device/ClearOnly")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
