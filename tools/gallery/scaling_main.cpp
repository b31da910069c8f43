// textways-scaling FAMILY: draws N glyphs a frame for N = 16, 64, 256, 1024 and 4096 with one
// technique family, on the platform's own calls and the project's textsurface/, quads/ and
// atlasfont/ code, and prints for each N the CPU time of a frame (median and quartiles of the
// measured frames, thread CPU time) and what the platform's counters grew by in a frame:
//   point glyphs=16 cpu-us=41.2 cpu-us-q1=40.8 cpu-us-q3=42.0 draws=1 ...
// The families (the sixteen programs' techniques, each on one text of N glyphs in lines of 128):
//   gdi-window       GDI text straight into the window's DC
//   dib-quad         GDI text into a DIB, through the colour key into a texture, drawn as one quad
//   dib-glyph-quads  the same texture, one quad per glyph cut from it (20 quads a draw)
//   atlas            the glyph atlas (AtlasFont)
//   fontobj          the D3DX font object, each line its own DrawText
//   fontobj-sprite   the font object drawing through one sprite batch
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "atlasfont/atlas_font.h"
#include "display/screen.h"
#include "quads/quads.h"
#include "runtime/counters.h"
#include "textsurface/textsurface.h"
#include "tools/gallery/counter_log.h"

namespace {

constexpr int kCounts[] = {16, 64, 256, 1024, 4096};
constexpr int kPerLine = 128;
constexpr int kFontHeight = 16;
constexpr int kLineStep = 18;
constexpr float kOriginX = 8, kOriginY = 8;
constexpr int kWarmFrames = 3;
constexpr int kMeasuredFrames = 31;
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The text of n glyphs: lines of kPerLine characters (the last one shorter), no spaces.
std::vector<std::string> Lines(int n) {
  std::vector<std::string> lines;
  const int letters = static_cast<int>(std::strlen(kAlphabet));
  for (int at = 0; at < n; at += kPerLine) {
    std::string line;
    for (int i = at; i < std::min(n, at + kPerLine); ++i) line += kAlphabet[(i + at / kPerLine) % letters];
    lines.push_back(line);
  }
  return lines;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

struct Stage {
  HWND window = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

bool OpenStage(Stage* s) {
  tw::display::Screen::Instance().Reset(1280, 1024);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"textways scaling";
  RegisterClassExW(&wc);
  s->window = CreateWindowExW(0, u"textways scaling", u"scaling", WS_OVERLAPPEDWINDOW, 0, 0, 1280, 1024, nullptr,
                              nullptr, wc.hInstance, nullptr);
  if (!s->window) return false;
  ShowWindow(s->window, SW_SHOWDEFAULT);
  s->d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  return s->d3d && SUCCEEDED(s->d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, s->window,
                                                  D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &s->device));
}

// One technique: Prepare builds what a text of these lines needs once (as the programs do at
// set-up), Frame draws one frame of it.
class Family {
 public:
  virtual ~Family() = default;
  virtual bool Prepare(const std::vector<std::string>& lines) = 0;
  virtual void Frame() = 0;
};

class GdiWindow : public Family {
 public:
  explicit GdiWindow(Stage& s) : s_(s) {}
  ~GdiWindow() override {
    DeleteObject(font_);
    DeleteObject(brush_);
  }
  bool Prepare(const std::vector<std::string>& lines) override {
    if (!font_) font_ = CreateTextFont(kFontHeight);
    if (!brush_) brush_ = CreateSolidBrush(RGB(0, 0, 64));
    lines_.clear();
    for (const std::string& l : lines) lines_.push_back(Wide(l));
    return font_ && brush_;
  }
  void Frame() override {
    HDC dc = GetDC(s_.window);
    RECT area = {0, 0, 1264, int(kOriginY) + kLineStep * int(lines_.size())};
    FillRect(dc, &area, brush_);
    HGDIOBJ old = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    for (size_t i = 0; i < lines_.size(); ++i)
      TextOutW(dc, int(kOriginX), int(kOriginY) + kLineStep * int(i), lines_[i].c_str(), int(lines_[i].size()));
    SelectObject(dc, old);
    ReleaseDC(s_.window, dc);
  }

 private:
  Stage& s_;
  HFONT font_ = nullptr;
  HBRUSH brush_ = nullptr;
  std::vector<std::u16string> lines_;
};

// GDI text in the 1024 x 1024 text surface, its measured extent transferred through the colour
// key every frame; then one quad of that extent, or one quad per glyph.
class DibText : public Family {
 public:
  DibText(Stage& s, bool perGlyph) : s_(s), perGlyph_(perGlyph) {}
  ~DibText() override {
    if (texture_) texture_->Release();
    ReleaseQuadBuffers(&vertices_, &indices_);
    ReleaseTextSurface(&surface_);
    DeleteObject(key_);
  }
  bool Prepare(const std::vector<std::string>& lines) override {
    if (!texture_) {
      surface_.font = CreateTextFont(kFontHeight);
      if (FAILED(s_.device->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr)))
        return false;
      CreateTextSurface(&surface_, kSize, kSize, true);
      key_ = CreateSolidBrush(ColorKey);
      if (FAILED(s_.device->CreateVertexBuffer(4 * sizeof(TexturedVertex) * 4096, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                               TexturedVertexFormat, D3DPOOL_DEFAULT, &vertices_, nullptr)))
        return false;
      TriangleIndices triangles[2 * GlyphBatchQuads];
      WriteQuadIndices(triangles, GlyphBatchQuads);
      if (FAILED(s_.device->CreateIndexBuffer(sizeof triangles, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &indices_, nullptr)))
        return false;
      void* data = nullptr;
      if (FAILED(indices_->Lock(0, 0, &data, 0))) return false;
      std::memcpy(data, triangles, sizeof triangles);
      indices_->Unlock();
    }
    lines_.clear();
    for (const std::string& l : lines) lines_.push_back(Wide(l));
    // Cells: each glyph's advance from its ABC widths, rows one line step apart.
    cells_.clear();
    extent_ = {0, LONG(kLineStep * lines_.size())};
    for (size_t row = 0; row < lines_.size(); ++row) {
      float x = 0;
      for (char16_t c : lines_[row]) {
        ABC abc{};
        GetCharABCWidthsW(surface_.dc, c, c, &abc);
        const float advance = GlyphAdvance(abc, RightBearing::Counted);
        cells_.push_back({x, float(row * kLineStep), advance});
        x += advance;
      }
      extent_.cx = std::max<LONG>(extent_.cx, LONG(x));
    }
    return surface_.bits != nullptr;
  }
  void Frame() override {
    RECT area = {0, 0, extent_.cx, extent_.cy};
    FillRect(surface_.dc, &area, key_);
    for (size_t i = 0; i < lines_.size(); ++i)
      TextOutW(surface_.dc, 0, kLineStep * int(i), lines_[i].c_str(), int(lines_[i].size()));
    TransferTextSurface(surface_, texture_, extent_);

    IDirect3DDevice9* d = s_.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040, 1.0f, 0);
    d->BeginScene();
    d->SetTexture(0, texture_);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetFVF(TexturedVertexFormat);
    const float scale = 1.0f / float(kSize - 1);
    TexturedVertex* v = nullptr;
    const UINT quads = perGlyph_ ? UINT(cells_.size()) : 1;
    if (SUCCEEDED(vertices_->Lock(0, quads * 4 * sizeof(TexturedVertex), reinterpret_cast<void**>(&v), D3DLOCK_DISCARD))) {
      if (perGlyph_) {
        for (size_t q = 0; q < cells_.size(); ++q) {
          const Cell& c = cells_[q];
          WriteQuad(v + 4 * q, kOriginX + c.x, kOriginY + c.y, kOriginX + c.x + c.width, kOriginY + c.y + kLineStep,
                    c.x * scale, c.y * scale, (c.x + c.width) * scale, (c.y + kLineStep) * scale);
        }
      } else {
        WriteQuad(v, kOriginX, kOriginY, kOriginX + extent_.cx, kOriginY + extent_.cy, 0, 0, extent_.cx * scale,
                  extent_.cy * scale);
      }
      vertices_->Unlock();
    }
    d->SetStreamSource(0, vertices_, 0, sizeof(TexturedVertex));
    d->SetIndices(indices_);
    for (UINT first = 0; first < quads; first += GlyphBatchQuads) {
      const UINT n = std::min(GlyphBatchQuads, quads - first);
      d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, INT(4 * first), 0, 4 * n, 0, 2 * n);
    }
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }

 private:
  static constexpr int kSize = 1024;
  struct Cell {
    float x, y, width;
  };
  Stage& s_;
  bool perGlyph_;
  TextSurface surface_;
  HBRUSH key_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
  IDirect3DVertexBuffer9* vertices_ = nullptr;
  IDirect3DIndexBuffer9* indices_ = nullptr;
  std::vector<std::u16string> lines_;
  std::vector<Cell> cells_;
  SIZE extent_ = {};
};

class Atlas : public Family {
 public:
  explicit Atlas(Stage& s) : s_(s) {}
  ~Atlas() override {
    if (!font_) return;
    font_->ReleaseDrawObjects();
    font_->ReleaseAtlas();
  }
  bool Prepare(const std::vector<std::string>& lines) override {
    if (!font_) {
      font_ = std::make_unique<AtlasFont>("Arial", 12, 0);
      if (FAILED(font_->BuildAtlas(s_.device)) || FAILED(font_->CreateDrawObjects())) return false;
    }
    lines_ = lines;
    return true;
  }
  void Frame() override {
    IDirect3DDevice9* d = s_.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040, 1.0f, 0);
    d->BeginScene();
    for (size_t i = 0; i < lines_.size(); ++i)
      font_->DrawString(kOriginX, kOriginY + float(kLineStep * i), 0xFFFFFFFF, lines_[i].c_str(), 0);
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }

 private:
  Stage& s_;
  std::unique_ptr<AtlasFont> font_;
  std::vector<std::string> lines_;
};

class FontObject : public Family {
 public:
  FontObject(Stage& s, bool batched) : s_(s), batched_(batched) {}
  ~FontObject() override {
    if (sprite_) sprite_->Release();
    if (font_) font_->Release();
  }
  bool Prepare(const std::vector<std::string>& lines) override {
    if (!font_ && FAILED(D3DXCreateFontW(s_.device, -kFontHeight + 2, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET,
                                         OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"Arial",
                                         &font_)))
      return false;
    if (batched_ && !sprite_ && FAILED(D3DXCreateSprite(s_.device, &sprite_))) return false;
    lines_.clear();
    for (const std::string& l : lines) lines_.push_back(Wide(l));
    return true;
  }
  void Frame() override {
    IDirect3DDevice9* d = s_.device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040, 1.0f, 0);
    d->BeginScene();
    if (sprite_) sprite_->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
    for (size_t i = 0; i < lines_.size(); ++i) {
      RECT r = {LONG(kOriginX), LONG(kOriginY) + LONG(kLineStep * i), 0, 0};
      font_->DrawTextW(sprite_, lines_[i].c_str(), -1, &r, DT_NOCLIP, 0xFFFFFFFF);
    }
    if (sprite_) sprite_->End();
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }

 private:
  Stage& s_;
  bool batched_;
  ID3DXFont* font_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  std::vector<std::u16string> lines_;
};

std::unique_ptr<Family> Make(const std::string& name, Stage& s) {
  if (name == "gdi-window") return std::make_unique<GdiWindow>(s);
  if (name == "dib-quad") return std::make_unique<DibText>(s, false);
  if (name == "dib-glyph-quads") return std::make_unique<DibText>(s, true);
  if (name == "atlas") return std::make_unique<Atlas>(s);
  if (name == "fontobj") return std::make_unique<FontObject>(s, false);
  if (name == "fontobj-sprite") return std::make_unique<FontObject>(s, true);
  return nullptr;
}

double ThreadMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: textways-scaling gdi-window|dib-quad|dib-glyph-quads|atlas|fontobj|fontobj-sprite\n");
    return 2;
  }
  Stage stage;
  if (!OpenStage(&stage)) {
    std::fprintf(stderr, "textways-scaling: no window or device\n");
    return 1;
  }
  std::unique_ptr<Family> family = Make(argv[1], stage);
  if (!family) {
    std::fprintf(stderr, "textways-scaling: unknown family '%s'\n", argv[1]);
    return 2;
  }
  namespace c = tw::counters;
  for (int n : kCounts) {
    if (!family->Prepare(Lines(n))) {
      std::fprintf(stderr, "textways-scaling: %s could not be set up for %d glyphs\n", argv[1], n);
      return 1;
    }
    for (int i = 0; i < kWarmFrames; ++i) family->Frame();
    std::vector<double> cpu;
    c::Counters sum;
    for (int i = 0; i < kMeasuredFrames; ++i) {
      const c::Counters before = c::Current();
      const double start = ThreadMicroseconds();
      family->Frame();
      cpu.push_back(ThreadMicroseconds() - start);
      const c::Counters delta = c::Current() - before;
      for (const c::Field& f : c::Fields()) sum.*f.member += delta.*f.member;
    }
    std::sort(cpu.begin(), cpu.end());
    std::printf("point glyphs=%d cpu-us=%.2f cpu-us-q1=%.2f cpu-us-q3=%.2f", n, gallery::Quantile(cpu, 0.5),
                gallery::Quantile(cpu, 0.25), gallery::Quantile(cpu, 0.75));
    for (const c::Field& f : c::Fields())
      std::printf(" %s=%.2f", f.name, double(sum.*f.member) / kMeasuredFrames);
    std::printf("\n");
  }
  family.reset();
  stage.device->Release();
  stage.d3d->Release();
  DestroyWindow(stage.window);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
