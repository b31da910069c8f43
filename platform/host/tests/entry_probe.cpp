// A minimal program on the platform's entry, shaped like the programs' frame: a class DC window
// whose WM_CREATE fills its rectangle on the screen, validated on WM_PAINT, closed by Esc.
// WinMain returns 3 so that a test can see its result become the exit code.
#include <windows.h>

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      RECT r;
      GetWindowRect(hwnd, &r);
      HDC screen = GetDC(nullptr);
      HBRUSH brush = CreateSolidBrush(0x00402828);
      FillRect(screen, &r, brush);
      DeleteObject(brush);
      ReleaseDC(nullptr, screen);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_CLASSDC;
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"D3D Tutorial";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, u"D3D Tutorial", u"probe", WS_OVERLAPPEDWINDOW, 100, 100, 640, 480,
                              GetDesktopWindow(), nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOWDEFAULT);
  UpdateWindow(hwnd);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  UnregisterClassW(u"D3D Tutorial", wc.hInstance);
  return 3;
}
