// textways-scaling FAMILY: draws N glyphs a frame for N = 16, 64, 256, 1024 and 4096 with one
// technique family, on the platform's own calls and the project's textsurface/, quads/ and
// atlasfont/ code, and prints for each N the CPU time of a frame (median and quartiles of the
// measured frames, thread CPU time) and what the platform's counters grew by in a frame:
//   point glyphs=16 cpu-us=41.2 cpu-us-q1=40.8 cpu-us-q3=42.0 draws=1 ...
// The families are tools/gallery/families.h's, each on one text of N glyphs in lines of 128: the
// sweep's own letters, or with --text-file the characters of the user's text over and over in the
// user's face and size (tools/gallery/family_job.h).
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

#include "display/screen.h"
#include "runtime/counters.h"
#include "runtime/settings.h"
#include "tools/gallery/counter_log.h"
#include "tools/gallery/families.h"
#include "tools/gallery/family_job.h"

namespace {

constexpr int kCounts[] = {16, 64, 256, 1024, 4096};
constexpr int kPerLine = 128;
constexpr int kWarmFrames = 3;
constexpr int kMeasuredFrames = 31;
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The text of n glyphs: lines of kPerLine characters (the last one shorter), no spaces.
std::vector<std::u16string> Lines(int n) {
  std::vector<std::u16string> lines;
  const int letters = static_cast<int>(std::strlen(kAlphabet));
  for (int at = 0; at < n; at += kPerLine) {
    std::u16string line;
    for (int i = at; i < std::min(n, at + kPerLine); ++i) line += char16_t(kAlphabet[(i + at / kPerLine) % letters]);
    lines.push_back(line);
  }
  return lines;
}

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

// The user's text as n glyphs: its characters other than spaces and controls, over and over, in
// lines of kPerLine.
std::vector<std::u16string> UserLines(const std::vector<std::u16string>& text, int n) {
  std::vector<std::u16string> glyphs;  // one character each (a surrogate pair stays whole)
  for (const std::u16string& line : text)
    for (size_t i = 0; i < line.size(); ++i) {
      const char16_t c = line[i];
      if (c <= u' ' || c == 0x7F) continue;
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < line.size()) {
        glyphs.push_back(line.substr(i, 2));
        ++i;
      } else {
        glyphs.push_back(std::u16string(1, c));
      }
    }
  std::vector<std::u16string> lines;
  if (glyphs.empty()) return lines;
  for (int at = 0; at < n; at += kPerLine) {
    std::u16string line;
    for (int i = at; i < std::min(n, at + kPerLine); ++i) line += glyphs[size_t(i) % glyphs.size()];
    lines.push_back(line);
  }
  return lines;
}

double ThreadMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  families::FamilyJob job;
  std::string error;
  if (!families::ParseJob(args, &job, &error)) {
    std::fprintf(stderr,
                 "textways-scaling: %s\nusage: textways-scaling gdi-window|dib-quad|dib-glyph-quads|atlas|fontobj|"
                 "fontobj-sprite [--text-file PATH] [--font NAME] [--font-file PATH] [--size PX] [--weight W] [--italic]\n",
                 error.c_str());
    return 2;
  }
  // The platform's settings (TEXTWAYS_DPI among them) as a program started on it would have them.
  tw::settings::Settings settings;
  if (!tw::settings::Load(&settings, &error)) {
    std::fprintf(stderr, "textways-scaling: %s\n", error.c_str());
    return 2;
  }
  std::vector<std::u16string> text;
  if (!job.textFile.empty() && !families::ReadTextLines(job.textFile, &text, &error)) {
    std::fprintf(stderr, "textways-scaling: %s\n", error.c_str());
    return 2;
  }
  Stage stage;
  if (!OpenStage(&stage)) {
    std::fprintf(stderr, "textways-scaling: no window or device\n");
    return 1;
  }
  families::FamilyFont font;
  if (!job.textFile.empty() && !families::JobFont(job, &font, &error)) {
    std::fprintf(stderr, "textways-scaling: %s\n", error.c_str());
    return 2;
  }
  std::unique_ptr<families::Family> family = families::Make(job.family, stage.window, stage.device, font);
  if (!family) {
    std::fprintf(stderr, "textways-scaling: unknown family '%s'\n", job.family.c_str());
    return 2;
  }
  // The user's lines one line step apart: the font's cell height.
  int lineStep = families::kSweepLineStep;
  if (!job.textFile.empty()) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT probe = CreateFontW(-font.emPixels, 0, 0, 0, font.weight, font.italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                              font.face.c_str());
    HGDIOBJ old = SelectObject(dc, probe);
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(dc, &metrics)) lineStep = std::max<int>(1, metrics.tmHeight);
    SelectObject(dc, old);
    DeleteObject(probe);
    DeleteDC(dc);
  }
  namespace c = tw::counters;
  for (int n : kCounts) {
    const std::vector<std::u16string> lines = job.textFile.empty() ? Lines(n) : UserLines(text, n);
    if (lines.empty()) {
      std::fprintf(stderr, "textways-scaling: the text has no character to draw\n");
      return 2;
    }
    if (!family->Prepare(lines, lineStep)) {
      std::fprintf(stderr, "textways-scaling: %s could not be set up for %d glyphs\n", job.family.c_str(), n);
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
