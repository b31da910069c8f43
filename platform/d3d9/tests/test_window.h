// A window and a device for the device tests: a fresh platform (default settings, a 1280 x 1024
// screen), one overlapped 640 x 480 window at (100, 100), so a 624 x 441 client area
// at (108, 131).
#pragma once

#include <d3d9.h>
#include <gtest/gtest.h>

namespace tw::test {

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Present parameters of the programs' standard form (windowed, sizes and format left open).
  static D3DPRESENT_PARAMETERS Standard();
  // A windowed A8R8G8B8 back buffer of the given size, with an optional automatic depth buffer.
  static D3DPRESENT_PARAMETERS Sized(UINT width, UINT height, D3DFORMAT depth = D3DFMT_UNKNOWN);
  // A device on window_ with software vertex processing, kept in device_ (released in TearDown).
  IDirect3DDevice9* MakeDevice(D3DPRESENT_PARAMETERS parameters);

  HWND window_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
};

}  // namespace tw::test
