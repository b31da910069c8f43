// The entry point, the window procedure and the backdrop, configured by the program's row
// (program_row.h: kFrameProgram). Set-W programs use the wide entry points, set-A programs the ANSI
// ones; both are built once, and WinMain runs the one of the program's character set.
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

// Run and WndProc reach Windows through these members, so both specialisations must offer the same
// set. The char16_t strings go to the W functions without a cast, which compiles only where WCHAR
// is char16_t.
template <>
struct WindowApi<char16_t> {
  using WindowClass = WNDCLASSEXW;
  static constexpr const char16_t* kClassName = u"D3D Tutorial";
  static HMODULE ModuleHandle() { return GetModuleHandleW(nullptr); }
  static ATOM RegisterClass(const WindowClass* windowClass) { return RegisterClassExW(windowClass); }
  static BOOL UnregisterClass(HINSTANCE instance) { return UnregisterClassW(kClassName, instance); }
  // Width and height are those of the whole window, so caption and borders leave a smaller client
  // area.
  static HWND CreateWindow(const char16_t* title, int width, int height, HINSTANCE instance) {
    return CreateWindowExW(0, kClassName, title, WS_OVERLAPPEDWINDOW, 100, 100, width, height, GetDesktopWindow(),
                           nullptr, instance, nullptr);
  }
  // With no window and no filter it takes every message of the thread, and returns 0 at WM_QUIT,
  // which ends the loop in Run.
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

// The row sets only the pointer of its own character set and leaves the other null, so Char must
// be the one WinMain chose.
template <typename Char>
const ProgramSettings<Char>& Settings() {
  if constexpr (std::is_same_v<Char, char>)
    return *kFrameProgram.narrow;
  else
    return *kFrameProgram.wide;
}

const ProgramHooks& Hooks() { return kFrameProgram.hooks; }

// Fills the window's rectangle on the screen itself, not in the window: GetWindowRect gives screen
// coordinates and GetDC(nullptr) draws in them. A 640 x 480 window at (100, 100) gives the
// rectangle (100, 100) to (740, 580).
int PaintBackdrop(HWND window, COLORREF backdrop) {
  RECT rect;
  GetWindowRect(window, &rect);
  HDC screen = GetDC(nullptr);
  HBRUSH brush = CreateSolidBrush(backdrop);
  FillRect(screen, &rect, brush);
  DeleteObject(brush);
  ReleaseDC(nullptr, screen);
  return 0;
}

// A row without a tick frame passes null, which the pacer accepts: it still measures but runs
// nothing.
void Tick(HWND window) { framePacer.Tick(window, Hooks().tickFrame); }

// The table's action for every message the procedure does not handle itself.
void OtherMessage(HWND window, OtherAction other) {
  if (other == OtherAction::Render)
    Render();
  else if (other == OtherAction::Tick)
    Tick(window);
}

// Each action has to leave the update region empty, or Windows keeps generating WM_PAINT.
// ValidateRect with a null rectangle clears all of it, as does a BeginPaint and EndPaint pair;
// under Hook that is left to the hook. The hook is called without a null check, so a row choosing
// one of the three hook actions must bind it.
void Paint(HWND window, PaintAction action) {
  switch (action) {
    case PaintAction::RenderThenValidate:
      // The window is validated even when the pacer refuses this frame, so the refused paint is
      // not repeated.
      Render();
      ValidateRect(window, nullptr);
      break;
    case PaintAction::ValidateOnly:
      ValidateRect(window, nullptr);
      break;
    case PaintAction::HookThenRender:
      Hooks().paintHook(window);
      Render();
      ValidateRect(window, nullptr);
      break;
    case PaintAction::HookInsidePaint: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      Hooks().paintHook(window);
      EndPaint(window, &paint);
      break;
    }
    case PaintAction::Hook:
      Hooks().paintHook(window);
      break;
  }
}

void KeyDown(HWND window, WPARAM key, bool escape) {
  if (escape && key == VK_ESCAPE) {
    // DestroyWindow sends WM_DESTROY before it returns, so Cleanup has already run here and no
    // further binding may be tried.
    DestroyWindow(window);
    return;
  }
  if (Hooks().BindsF1() && key == VK_F1) Hooks().f1();
  if (Hooks().BindsSpace() && key == VK_SPACE) Hooks().space(window);
}

// CreateWindow already sends messages here, before InitDevice has run, so the actions of
// OtherMessage can be reached without a device.
template <typename Char>
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  using Api = WindowApi<Char>;
  const ProgramSettings<Char>& settings = Settings<Char>();
  switch (message) {
    case WM_CREATE:
      if (settings.backdrop) PaintBackdrop(window, *settings.backdrop);
      return 0;
    case WM_DESTROY:
      // Messages still follow WM_DESTROY, such as WM_NCDESTROY, and may lead to Render, which then
      // finds d3dDevice null.
      Cleanup();
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      Paint(window, settings.paint);
      if (settings.paintToDefault) return Api::DefaultProcedure(window, message, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
      if (!settings.escape && !Hooks().BindsF1() && !Hooks().BindsSpace()) break;  // no keys: the default procedure has it
      KeyDown(window, wParam, settings.escape);
      // A key message handled here skips OtherMessage even when it goes on to the default
      // procedure; one that breaks out above goes through both.
      if (settings.keysToDefault) return Api::DefaultProcedure(window, message, wParam, lParam);
      return 0;
    default:
      break;
  }
  // Under Render or Tick, frames are driven by these messages alone: the loop in Run draws nothing
  // by itself while the queue is empty.
  OtherMessage(window, settings.other);
  return Api::DefaultProcedure(window, message, wParam, lParam);
}

// The order matters: the class must exist before the window, the window before the device, and the
// device before the window is shown and first painted.
template <typename Char>
int Run() {
  using Api = WindowApi<Char>;
  const ProgramSettings<Char>& settings = Settings<Char>();
  HINSTANCE instance = Api::ModuleHandle();

  typename Api::WindowClass windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_CLASSDC;
  windowClass.lpfnWndProc = WndProc<Char>;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = nullptr;
  windowClass.hCursor = nullptr;
  // Without a class brush the default procedure does not erase the background before painting.
  windowClass.hbrBackground = nullptr;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = Api::kClassName;
  windowClass.hIconSm = nullptr;
  Api::RegisterClass(&windowClass);

  HWND window = Api::CreateWindow(settings.title, settings.width, settings.height, instance);

  if (SUCCEEDED(InitDevice(window))) {
    ShowWindow(window, SW_SHOWDEFAULT);
    // Sends WM_PAINT straight to the window procedure if an update is pending, so the first paint
    // can happen before the loop starts.
    UpdateWindow(window);
    MSG message;
    while (Api::GetMessage(&message)) {
      TranslateMessage(&message);
      Api::DispatchMessage(&message);
    }
  }

  // A class can be unregistered only once its windows are gone, which WM_DESTROY, the source of
  // the quit message, has seen to when the loop ends.
  Api::UnregisterClass(instance);
  return 0;
}

}  // namespace

// For a row that must have a paint hook but draws nothing in it: the pair alone validates the
// window.
void PaintNothing(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
}

// Gives Render the signature of a tick frame. In a row whose render form is Gated it would ask the
// pacer a second time within the same Tick.
void RenderWindow(HWND) { Render(); }

// FrameProgramOf sets exactly one of wide and narrow, so testing wide is enough to choose.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return kFrameProgram.wide ? Run<char16_t>() : Run<char>(); }
