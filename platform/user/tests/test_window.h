// Test support: a fresh platform with a headless host, and a window class whose procedure records
// every message it receives and passes it to DefWindowProcW.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <windows.h>

#include "host/headless_host.h"
#include "runtime/platform_reset.h"

namespace tw::test {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct Recorder {
  std::vector<Received> messages;
  // Runs before the default procedure; return true to answer `*result` instead of it.
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;

  std::vector<UINT> Names() const {
    std::vector<UINT> out;
    for (const Received& r : messages) out.push_back(r.message);
    return out;
  }
  void Clear() { messages.clear(); }
};

inline Recorder& Recording() {
  static Recorder recorder;
  return recorder;
}

template <bool kUnicode>
LRESULT CALLBACK RecordingProcT(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorder& r = Recording();
  r.messages.push_back({message, wParam, lParam});
  LRESULT result = 0;
  if (r.handler && r.handler(hwnd, message, wParam, lParam, &result)) return result;
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return kUnicode ? DefWindowProcW(hwnd, message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
}
inline constexpr WNDPROC RecordingProc = RecordingProcT<true>;
inline constexpr WNDPROC RecordingProcA = RecordingProcT<false>;

// Resets the platform and installs a headless host that plays `script`.
inline void ResetPlatform(const std::string& script = "", uint32_t startTime = host::HeadlessHost::kStartTime) {
  platform::Reset();
  std::vector<host::Command> commands;
  std::string error;
  ASSERT_TRUE(host::ParseScript(script, &commands, &error)) << error;
  host::SetCurrent(std::make_unique<host::HeadlessHost>(commands, startTime));
  ASSERT_TRUE(host::Current().Start(&error)) << error;
  Recording().Clear();
  Recording().handler = nullptr;
}

inline ATOM RegisterTestClass(UINT style = CS_CLASSDC, const char16_t* name = u"D3D Tutorial") {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = RecordingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name;
  return RegisterClassExW(&wc);
}

inline HWND CreateTestWindow(int width = 640, int height = 480, const char16_t* name = u"D3D Tutorial") {
  return CreateWindowExW(0, name, u"test", WS_OVERLAPPEDWINDOW, 100, 100, width, height, GetDesktopWindow(), nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Delivers everything that is queued now, as a program's loop would, without waiting for input.
inline void Drain() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_QUIT) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// The program's message loop: runs until WM_QUIT (the host closes the window when its script ends).
inline void RunLoop() {
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

}  // namespace tw::test
