// The D3DX font object and sprite on the software device: the cost per glyph of a cached
// ID3DXFont::DrawTextA (with its pixels, and without them: the text off the back buffer) against
// the cost per quad of ID3DXSprite::Draw, a frame of fontobj_basic's
// drawing against a bare Clear/Present frame, and the same 4,096 glyphs drawn by one DrawTextA
// against 256 of 16 (Glyphs/4096x1 reports x_256x16, its time over theirs: linear is 1).
// Time: the CPU column, and every figure derived from it, is this process's CPU time, all threads
// (MeasureProcessCPUTime); the Time column is wall time.
#include <benchmark/benchmark.h>

#include <d3dx9.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "bench/bench_clock.h"
#include "display/screen.h"
#include "runtime/codepage.h"

namespace {

struct Scene {
  HWND window = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  ID3DXFont* systemFont = nullptr;
  ID3DXFont* italicFont = nullptr;
  ID3DXFont* smallFont = nullptr;  // 8-pixel cells: 64 lines fit the back buffer
  ID3DXSprite* sprite = nullptr;
  IDirect3DTexture9* texture = nullptr;
  std::string normal, alpha, italic;  // fontobj_basic's texts in code page 949
};

// fontobj_basic's window: 740 x 580, a 724 x 541 back buffer.
Scene& Get() {
  static Scene scene = [] {
    Scene s;
    tw::display::Screen::Instance().Reset(1280, 1024);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"d3dx9 bench";
    RegisterClassExW(&windowClass);
    s.window = CreateWindowExW(0, u"d3dx9 bench", u"d3dx9 bench", WS_OVERLAPPEDWINDOW, 100, 100, 740, 580, nullptr,
                               nullptr, nullptr, nullptr);
    ShowWindow(s.window, SW_SHOW);
    s.d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    if (s.d3d)
      s.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, s.window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                          &parameters, &s.device);
    if (!s.device) return s;
    D3DXCreateFontA(s.device, -20, 0, 0, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0, "System", &s.systemFont);
    D3DXCreateFontA(s.device, -20, 0, 0, 1, TRUE, DEFAULT_CHARSET, 0, 0, 0, "Arial", &s.italicFont);
    D3DXCreateFontA(s.device, -8, 0, 0, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0, "Arial", &s.smallFont);
    D3DXCreateSprite(s.device, &s.sprite);
    s.device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &s.texture, nullptr);
    D3DLOCKED_RECT locked{};
    if (s.texture && SUCCEEDED(s.texture->LockRect(0, &locked, nullptr, 0))) {
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFFFFFFFF;
      s.texture->UnlockRect(0);
    }
    s.normal = tw::codepage::FromUtf16(u"ID3DXFont - 연출 연습용 !@#$ 1234 [Normal]", 949);
    s.alpha = tw::codepage::FromUtf16(u"ID3DXFont - 연출 연습용 !@#$ 1234 [Normal Alpha]", 949);
    s.italic = tw::codepage::FromUtf16(
        u"ID3DXFont [Italic] ; 0123456789_A123456789_B123456789_C123456789_D123456789_"
        u"このサンプルは、テキストの書き方を示しています。",
        949);
    return s;
  }();
  return scene;
}

void DrawFontobjBasicLines(Scene& s) {
  RECT rect = {10, 100, 0, 0};
  s.systemFont->DrawTextA(nullptr, s.normal.c_str(), -1, &rect, DT_NOCLIP, 0xFFFFFFFF);
  rect = {10, 150, 0, 0};
  s.systemFont->DrawTextA(nullptr, s.alpha.c_str(), -1, &rect, DT_NOCLIP, 0x80FFFFFF);
  rect = {10, 200, 400, 300};
  s.italicFont->DrawTextA(nullptr, s.italic.c_str(), -1, &rect, DT_WORDBREAK, 0xFFFFFFFF);
}

// A cached DrawTextA of 40 glyphs through the caller's sprite batch; items are glyphs.
void BM_CachedDrawTextPerGlyph(benchmark::State& state) {
  Scene& s = Get();
  if (!s.systemFont || !s.sprite) return state.SkipWithError("no device");
  const char text[] = "0123456789abcdefghijABCDEFGHIJklmnopqrst";
  const int glyphs = 40;
  s.device->BeginScene();
  s.systemFont->PreloadTextA(text, -1);
  for (auto _ : state) {
    RECT rect = {10, 100, 0, 0};
    s.sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
    s.systemFont->DrawTextA(s.sprite, text, -1, &rect, DT_NOCLIP, 0xFFFFFFFF);
    s.sprite->End();
  }
  s.device->EndScene();
  state.SetItemsProcessed(state.iterations() * glyphs);
}
BENCHMARK(BM_CachedDrawTextPerGlyph)->MeasureProcessCPUTime();

// The same 40 glyphs drawn above the back buffer (DT_NOCLIP), so no pixel is shaded: what a cached
// DrawTextA costs besides its pixels, through the font's own batch (arg 0) or the caller's (arg 1).
// Items are glyphs.
void BM_DrawTextOverheadPerGlyph(benchmark::State& state) {
  Scene& s = Get();
  if (!s.systemFont || !s.sprite) return state.SkipWithError("no device");
  const char text[] = "0123456789abcdefghijABCDEFGHIJklmnopqrst";
  const int glyphs = 40;
  const bool callerSprite = state.range(0) != 0;
  s.device->BeginScene();
  s.systemFont->PreloadTextA(text, -1);
  for (auto _ : state) {
    RECT rect = {10, -100, 0, 0};
    if (callerSprite) s.sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
    s.systemFont->DrawTextA(callerSprite ? s.sprite : nullptr, text, -1, &rect, DT_NOCLIP, 0xFFFFFFFF);
    if (callerSprite) s.sprite->End();
  }
  s.device->EndScene();
  state.SetItemsProcessed(state.iterations() * glyphs);
}
BENCHMARK(BM_DrawTextOverheadPerGlyph)->Arg(0)->Arg(1)->MeasureProcessCPUTime();

// 40 quads of a 16 x 16 texture through one sprite batch; items are quads.
void BM_SpriteDrawPerQuad(benchmark::State& state) {
  Scene& s = Get();
  if (!s.sprite || !s.texture) return state.SkipWithError("no device");
  const int quads = 40;
  s.device->BeginScene();
  for (auto _ : state) {
    s.sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
    for (int i = 0; i < quads; ++i) {
      D3DXVECTOR3 position(10.0f + 12.0f * i, 100.0f, 0.0f);
      s.sprite->Draw(s.texture, nullptr, nullptr, &position, 0xFFFFFFFF);
    }
    s.sprite->End();
  }
  s.device->EndScene();
  state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_SpriteDrawPerQuad)->MeasureProcessCPUTime();

// 64 lines of 64 glyphs in 8-pixel cells (all on the back buffer), each line four times the same
// 16: drawn by one call, or by 256 calls of 16 glyphs placed where the one call puts them. Items
// are glyphs.
constexpr char kChunk[] = "0123456789ABCDEF";
constexpr int kChunks = 4, kLines = 64;
double glyphs256x16Seconds = 0;  // the time of the 256 calls, once measured

void Glyphs4096(benchmark::State& state, bool oneCall) {
  Scene& s = Get();
  ID3DXFont* font = s.smallFont;
  if (!font) return state.SkipWithError("no device");
  std::string all;
  for (int line = 0; line < kLines; ++line) {
    for (int c = 0; c < kChunks; ++c) all += kChunk;
    if (line + 1 < kLines) all += '\n';
  }
  RECT chunk = {0, 0, 0, 0};
  font->DrawTextA(nullptr, kChunk, -1, &chunk, DT_CALCRECT | DT_NOCLIP, 0xFFFFFFFF);
  TEXTMETRICA metrics{};
  font->GetTextMetricsA(&metrics);
  font->PreloadTextA(all.c_str(), -1);
  s.device->BeginScene();
  const double start = bench::ProcessCpuSeconds();
  for (auto _ : state) {
    if (oneCall) {
      RECT rect = {0, 0, 0, 0};
      font->DrawTextA(nullptr, all.c_str(), -1, &rect, DT_NOCLIP, 0xFFFFFFFF);
    } else {
      for (int line = 0; line < kLines; ++line)
        for (int c = 0; c < kChunks; ++c) {
          RECT rect = {c * chunk.right, line * metrics.tmHeight, 0, 0};
          font->DrawTextA(nullptr, kChunk, -1, &rect, DT_NOCLIP, 0xFFFFFFFF);
        }
    }
  }
  const double seconds = (bench::ProcessCpuSeconds() - start) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  s.device->EndScene();
  state.SetItemsProcessed(state.iterations() * kLines * kChunks * 16);
  state.counters["ns_per_glyph"] = seconds * 1e9 / (kLines * kChunks * 16);
  if (!oneCall) glyphs256x16Seconds = seconds;
  else if (glyphs256x16Seconds > 0) state.counters["x_256x16"] = seconds / glyphs256x16Seconds;
}
void BM_Glyphs256x16(benchmark::State& state) { Glyphs4096(state, false); }
void BM_Glyphs4096x1(benchmark::State& state) { Glyphs4096(state, true); }
BENCHMARK(BM_Glyphs256x16)->Name("Glyphs/256x16")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Glyphs4096x1)->Name("Glyphs/4096x1")->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// One frame as fontobj_basic makes it, and the bare frame without the text.
void Frame(benchmark::State& state, bool withText) {
  Scene& s = Get();
  if (!s.systemFont || !s.italicFont) return state.SkipWithError("no device");
  for (auto _ : state) {
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    if (SUCCEEDED(s.device->BeginScene())) {
      if (withText) DrawFontobjBasicLines(s);
      s.device->EndScene();
    }
    s.device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}
void BM_FontobjBasicFrame(benchmark::State& state) { Frame(state, true); }
void BM_BareFrame(benchmark::State& state) { Frame(state, false); }
BENCHMARK(BM_FontobjBasicFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
