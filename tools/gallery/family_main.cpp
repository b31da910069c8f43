// textways-family FAMILY --text-file PATH [--font NAME] [--font-file PATH] [--size PX] [--weight W]
// [--italic]: one technique family (tools/gallery/families.h) drawing the user's text in a window
// sized to it, a frame on every mouse move and every paint, as the sixteen programs draw theirs.
// Written as a Win32 program: WinMain gets the arguments as its command line, the text is read with
// the C runtime and MultiByteToWideChar, the font file is added with AddFontResourceExW. A bad
// argument, text or font ends it with exit code 2 and a line on stderr.
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/gallery/families.h"
#include "tools/gallery/family_job.h"

namespace {

std::unique_ptr<families::Family> family;

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_PAINT:
      if (family) family->Frame();
      ValidateRect(window, nullptr);
      return 0;
    case WM_MOUSEMOVE:
      if (family) family->Frame();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wp, lp);
  }
}

int Refuse(const std::string& why) {
  std::fprintf(stderr, "textways-family: %s\n", why.c_str());
  return 2;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  families::FamilyJob job;
  std::string error;
  if (!families::ParseJob(families::SplitCommandLine(commandLine), &job, &error)) return Refuse(error);
  std::vector<std::u16string> lines;
  if (job.textFile.empty()) return Refuse("no --text-file");
  if (!families::ReadTextLines(job.textFile, &lines, &error)) return Refuse(error);
  if (lines.empty()) return Refuse("the text is empty");
  families::FamilyFont font;
  if (!families::JobFont(job, &font, &error)) return Refuse(error);
  if (font.face.empty()) return Refuse("no --font");

  // The client area holds the text: its widest line and its lines one cell height apart.
  HDC measure = CreateCompatibleDC(nullptr);
  HFONT probe = CreateFontW(-font.emPixels, 0, 0, 0, font.weight, font.italic, 0, 0, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            font.face.c_str());
  HGDIOBJ old = SelectObject(measure, probe);
  TEXTMETRICW metrics{};
  GetTextMetricsW(measure, &metrics);
  const int lineStep = std::max<int>(1, metrics.tmHeight);
  LONG widest = 0;
  for (const std::u16string& line : lines) {
    SIZE size{};
    GetTextExtentPoint32W(measure, line.c_str(), int(line.size()), &size);
    widest = std::max(widest, size.cx);
  }
  SelectObject(measure, old);
  DeleteObject(probe);
  DeleteDC(measure);
  const int clientWidth = std::clamp(int(widest) + 2 * families::kOriginX + font.emPixels, 240, 1264);
  const int clientHeight = std::clamp(lineStep * int(lines.size()) + 2 * families::kOriginY, 80, 985);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 64));  // the families' own background
  wc.lpszClassName = u"textways family";
  if (!RegisterClassExW(&wc)) return Refuse("RegisterClassExW failed");
  const std::u16string title = u"textways-family " + std::u16string(job.family.begin(), job.family.end());
  // WS_OVERLAPPEDWINDOW: a border of 8 on each side and a caption of 23 above the client area.
  HWND window = CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, clientWidth + 16,
                                clientHeight + 39, nullptr, nullptr, instance, nullptr);
  if (!window) return Refuse("CreateWindowExW failed");

  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  if (!d3d || FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device))) {
    if (d3d) d3d->Release();
    DestroyWindow(window);
    return Refuse("no Direct3D device");
  }
  family = families::Make(job.family, window, device, font);
  if (!family) error = "unknown family '" + job.family + "'";
  else if (!family->Prepare(lines, lineStep)) error = job.family + " could not be set up";
  if (!error.empty()) family.reset();

  int result = 0;
  if (family) {
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    result = int(msg.wParam);
  }
  family.reset();
  device->Release();
  d3d->Release();
  if (IsWindow(window)) DestroyWindow(window);
  return error.empty() ? result : Refuse(error);
}
