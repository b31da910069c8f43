// A small window with a device whose back buffer is the client area, for D3DX drawing tests.
// Presented pixels are read back from the screen (0x00RRGGBB).
#pragma once

#include <d3dx9.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "display/screen.h"
#include "runtime/platform_reset.h"

namespace tw::test {

// A test draws between BeginFrame and EndFrame and then reads Pixel, which sees only what Present
// has put on the screen.
class DeviceTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64, kHeight = 48;

  void SetUp() override {
    settings::Settings small;
    small.screenWidth = 320;
    small.screenHeight = 240;
    // Reset comes before the window and device are made, and its 320 x 240 screen holds the whole
    // 64 x 48 window placed at 0, 0.
    platform::Reset(small);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"d3dx9 test";
    RegisterClassExW(&windowClass);
    window_ = CreateWindowExW(0, u"d3dx9 test", u"d3dx9 test", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
    // A failed ASSERT leaves SetUp early, but TearDown still runs, hence its null checks.
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS parameters{};
    // A WS_POPUP window has no frame, so its client area is the back buffer's size and Present
    // need not scale.
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &parameters, &device_),
              S_OK);
  }

  void TearDown() override {
    // The device goes before the window it presents to, and the window before its class, which
    // cannot be unregistered while a window of it exists.
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    if (window_) DestroyWindow(window_);
    UnregisterClassW(u"d3dx9 test", nullptr);
  }

  void BeginFrame(D3DCOLOR clear) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
    device_->BeginScene();
  }
  void EndFrame() {
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }

  // A presented pixel of the back buffer, 0x00RRGGBB.
  uint32_t Pixel(int x, int y) const {
    POINT point{x, y};
    ClientToScreen(window_, &point);
    const display::Screen& screen = display::Screen::Instance();
    // A point off the screen gives 0xDEAD instead of indexing outside the rows.
    if (point.x < 0 || point.y < 0 || point.x >= screen.Width() || point.y >= screen.Height()) return 0xDEAD;
    return display::Screen::Instance().Row(point.y)[point.x] & 0x00FFFFFF;
  }

  // A texture of `width` x `height` texels from rows of 0xAARRGGBB words.
  IDirect3DTexture9* MakeTexture(int width, int height, const uint32_t* texels) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    // EXPECT does not stop the test, so a failed creation returns null here; otherwise the caller
    // owns the reference and must release it before TearDown.
    if (!texture) return nullptr;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    // Pitch counts bytes and may exceed 4 * width, so rows are stepped on a byte pointer and only
    // then indexed as words.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = texels[y * width + x];
    texture->UnlockRect(0);
    return texture;
  }

  HWND window_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
};

}  // namespace tw::test
