// A real window and device of the platform, in the test process, for the quads and AtlasFont
// tests: a 640 x 480 client area with a 640 x 480 back buffer, so that Present copies one to one.
// Also reads what Present left on the screen and the trace of the calls made while it is open.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tw::test {

class TestDevice {
 public:
  static constexpr int kWidth = 640, kHeight = 480;

  // Creates the window, the Direct3D object and the device; false when any is missing.
  bool Create();
  ~TestDevice();

  IDirect3DDevice9* device() const { return device_; }
  HWND window() const { return window_; }

  // Presents the back buffer and returns the client area (0x00RRGGBB, rows top-down).
  std::vector<uint32_t> PresentAndRead();

 private:
  HWND window_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
};

// Records the trace from construction to Lines(): the lines of the calls the test made meanwhile.
class TraceRecorder {
 public:
  TraceRecorder();
  ~TraceRecorder();
  std::vector<std::string> Lines();

 private:
  std::string path_;
  bool open_ = false;
};

// The integer arguments of a trace line "Name(a, b, c) -> r".
std::vector<long long> TraceArgs(const std::string& line);
// The lines naming `call` ("IDirect3DDevice9::DrawPrimitive(").
std::vector<std::string> TraceCalls(const std::vector<std::string>& lines, const std::string& call);

}  // namespace tw::test
