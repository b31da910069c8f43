/*
 * Gives each device test a fresh platform, a shown window and a Direct3D object, and checks at the
 * end that everything was given back. MakeDevice stores the device that TearDown releases; a test
 * that releases it itself must set device_ to null. The device goes before the Direct3D object
 * because it holds a reference to it, and the window goes before its class, which can't be
 * unregistered while in use.
 */
#include "d3d9/tests/test_window.h"

#include <windows.h>

#include "runtime/platform_reset.h"

namespace tw::test {
namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

const char16_t kClass[] = u"d3d9 test";

}  // namespace

void DeviceTest::SetUp() {
  platform::Reset();
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);
  window_ = CreateWindowExW(0, kClass, u"test", WS_OVERLAPPEDWINDOW, 100, 100, 640, 480, nullptr, nullptr,
                            wc.hInstance, nullptr);
  ASSERT_NE(window_, nullptr);
  ShowWindow(window_, SW_SHOWNORMAL);
  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d_, nullptr);
}

void DeviceTest::TearDown() {
  if (device_) {
    // A resource the test forgot to release still holds the device, so the count stays above 0 and
    // the test fails.
    EXPECT_EQ(device_->Release(), 0u);
  }
  if (d3d_) {
    EXPECT_EQ(d3d_->Release(), 0u);
  }
  DestroyWindow(window_);
  UnregisterClassW(kClass, GetModuleHandleW(nullptr));
  platform::Reset();
}

D3DPRESENT_PARAMETERS DeviceTest::Standard() {
  D3DPRESENT_PARAMETERS pp = {};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_UNKNOWN;
  return pp;
}

D3DPRESENT_PARAMETERS DeviceTest::Sized(UINT width, UINT height, D3DFORMAT depth) {
  D3DPRESENT_PARAMETERS pp = Standard();
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = D3DFMT_A8R8G8B8;
  pp.BackBufferCount = 1;
  // D3DFMT_UNKNOWN, the default argument, means no automatic depth buffer.
  pp.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
  pp.AutoDepthStencilFormat = depth;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return pp;
}

IDirect3DDevice9* DeviceTest::MakeDevice(D3DPRESENT_PARAMETERS parameters) {
  HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                  &parameters, &device_);
  EXPECT_EQ(hr, D3D_OK);
  return device_;
}

}  // namespace tw::test
