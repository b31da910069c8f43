// The entry point, the window procedure and the backdrop, configured by the program's row
// (program_row.h). Set-W programs use the wide entry points, set-A programs the ANSI ones.
#include <windows.h>

#include <type_traits>

#include "frame/device.h"
#include "frame/frame.h"
#include "frame/pacer.h"
#include "frame/program_row.h"

namespace {

// The entry points of the program's character set.
template <typename Char>
struct WindowApi;

template <>
struct WindowApi<char16_t> {
  using WindowClass = WNDCLASSEXW;
  static constexpr const char16_t* kClassName = u"D3D Tutorial";
  static HMODULE ModuleHandle() { return GetModuleHandleW(nullptr); }
  static ATOM RegisterClass(const WindowClass* windowClass) { return RegisterClassExW(windowClass); }
  static BOOL UnregisterClass(HINSTANCE instance) { return UnregisterClassW(kClassName, instance); }
  static HWND CreateWindow(const char16_t* title, int width, int height, HINSTANCE instance) {
    return CreateWindowExW(0, kClassName, title, WS_OVERLAPPEDWINDOW, 100, 100, width, height, GetDesktopWindow(),
                           nullptr, instance, nullptr);
  }
  static BOOL GetMessage(MSG* message) { return GetMessageW(message, nullptr, 0, 0); }
  static LRESULT DispatchMessage(const MSG* message) { return DispatchMessageW(message); }
  static LRESULT DefaultProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

template <>
struct WindowApi<char> {
  using WindowClass = WNDCLASSEXA;
  static constexpr const char* kClassName = "D3D Tutorial";
  static HMODULE ModuleHandle() { return GetModuleHandleA(nullptr); }
  static ATOM RegisterClass(const WindowClass* windowClass) { return RegisterClassExA(windowClass); }
  static BOOL UnregisterClass(HINSTANCE instance) { return UnregisterClassA(kClassName, instance); }
  static HWND CreateWindow(const char* title, int width, int height, HINSTANCE instance) {
    return CreateWindowExA(0, kClassName, title, WS_OVERLAPPEDWINDOW, 100, 100, width, height, GetDesktopWindow(),
                           nullptr, instance, nullptr);
  }
  static BOOL GetMessage(MSG* message) { return GetMessageA(message, nullptr, 0, 0); }
  static LRESULT DispatchMessage(const MSG* message) { return DispatchMessageA(message); }
  static LRESULT DefaultProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
};

using Api = WindowApi<std::remove_cv_t<std::remove_pointer_t<decltype(kSettings.title)>>>;

int PaintBackdrop(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  HDC screen = GetDC(nullptr);
  HBRUSH brush = CreateSolidBrush(*kSettings.backdrop);
  FillRect(screen, &rect, brush);
  DeleteObject(brush);
  ReleaseDC(nullptr, screen);
  return 0;
}

void Tick(HWND window) { framePacer.Tick(window, kHooks.tickFrame); }

// The table's action for every message the procedure does not handle itself.
void OtherMessage(HWND window) {
  if constexpr (kSettings.other == OtherAction::Render)
    Render();
  else if constexpr (kSettings.other == OtherAction::Tick)
    Tick(window);
}

void Paint(HWND window) {
  switch (kSettings.paint) {
    case PaintAction::RenderThenValidate:
      Render();
      ValidateRect(window, nullptr);
      break;
    case PaintAction::ValidateOnly:
      ValidateRect(window, nullptr);
      break;
    case PaintAction::HookThenRender:
      kHooks.paintHook(window);
      Render();
      ValidateRect(window, nullptr);
      break;
    case PaintAction::HookInsidePaint: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      kHooks.paintHook(window);
      EndPaint(window, &paint);
      break;
    }
    case PaintAction::Hook:
      kHooks.paintHook(window);
      break;
  }
}

void KeyDown(HWND window, WPARAM key) {
  if (kSettings.escape && key == VK_ESCAPE) {
    DestroyWindow(window);
    return;
  }
  if (kHooks.BindsF1() && key == VK_F1) kHooks.f1();
  if (kHooks.BindsSpace() && key == VK_SPACE) kHooks.space(window);
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (kSettings.backdrop) PaintBackdrop(window);
      return 0;
    case WM_DESTROY:
      Cleanup();
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      Paint(window);
      if (kSettings.paintToDefault) return Api::DefaultProcedure(window, message, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
      if (!kSettings.escape && !kHooks.BindsF1() && !kHooks.BindsSpace()) break;  // no keys: the default procedure has it
      KeyDown(window, wParam);
      if (kSettings.keysToDefault) return Api::DefaultProcedure(window, message, wParam, lParam);
      return 0;
    default:
      break;
  }
  OtherMessage(window);
  return Api::DefaultProcedure(window, message, wParam, lParam);
}

}  // namespace

void PaintNothing(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
}

void RenderWindow(HWND) { Render(); }

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  HINSTANCE instance = Api::ModuleHandle();

  Api::WindowClass windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_CLASSDC;
  windowClass.lpfnWndProc = WndProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = nullptr;
  windowClass.hCursor = nullptr;
  windowClass.hbrBackground = nullptr;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = Api::kClassName;
  windowClass.hIconSm = nullptr;
  Api::RegisterClass(&windowClass);

  HWND window = Api::CreateWindow(kSettings.title, kSettings.width, kSettings.height, instance);

  if (SUCCEEDED(InitDevice(window))) {
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    MSG message;
    while (Api::GetMessage(&message)) {
      TranslateMessage(&message);
      Api::DispatchMessage(&message);
    }
  }

  Api::UnregisterClass(instance);
  return 0;
}
