/*
 * Gives tests a real window with a Direct3D 9 device, and a recording of the calls they trace.
 * Create must succeed before PresentAndRead, which presents and then copies the window's client
 * pixels out of the display's Screen. TraceRecorder opens the trace when made, Lines closes it and
 * reads it back, and TraceCalls and TraceArgs pick lines and their numbers from the result.
 */
#include "quads/tests/test_device.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "display/screen.h"
#include "runtime/trace.h"

namespace tw::test {

namespace {
constexpr int kWindowX = 100, kWindowY = 100;
constexpr int kFrameLeft = 8, kFrameTop = 31;  // the overlapped window's border and caption
const WCHAR kClassName[] = u"textways test device";
}  // namespace

bool TestDevice::Create() {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_CLASSDC;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);
  // CreateWindowExW takes the outer size: 16 is the 8-pixel border on both sides, 39 is the 31
  // above plus 8 below, so the client area comes out at 640 x 480.
  window_ = CreateWindowExW(0, kClassName, u"test", WS_OVERLAPPEDWINDOW, kWindowX, kWindowY, kWidth + 16,
                            kHeight + 39, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window_ == nullptr) return false;
  ShowWindow(window_, SW_SHOW);

  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  if (d3d_ == nullptr) return false;
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = kWidth;
  parameters.BackBufferHeight = kHeight;
  parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = window_;
  parameters.Windowed = TRUE;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return SUCCEEDED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device_));
}

// Also cleans up after a Create that stopped halfway, hence the null checks. The window goes
// before its class, which cannot be unregistered while a window uses it.
TestDevice::~TestDevice() {
  if (device_) device_->Release();
  if (d3d_) d3d_->Release();
  if (window_) DestroyWindow(window_);
  UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
}

std::vector<uint32_t> TestDevice::PresentAndRead() {
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  display::Screen& screen = display::Screen::Instance();
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // Client pixel (0, 0) lies at screen (108, 131), so the window must stay where Create put it.
    const uint32_t* row = screen.Row(kWindowY + kFrameTop + y) + kWindowX + kFrameLeft;
    for (int x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y) * kWidth + x] = row[x] & 0x00FFFFFF;
  }
  return pixels;
}

TraceRecorder::TraceRecorder() {
  static std::atomic<int> serial{0};
  // The process id keeps parallel test processes apart, the serial the recorders within one
  // process.
  path_ = "/tmp/textways-quads-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".trace";
  open_ = trace::Open(path_);
}

TraceRecorder::~TraceRecorder() {
  // After Lines the flag is false, so a trace opened since then is left alone.
  if (open_) trace::Open("");
  std::remove(path_.c_str());
}

std::vector<std::string> TraceRecorder::Lines() {
  if (open_) {
    trace::Open("");  // flushes and closes
    open_ = false;
  }
  std::vector<std::string> lines;
  std::ifstream in(path_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<long long> TraceArgs(const std::string& line) {
  std::vector<long long> args;
  size_t open = line.find('('), close = line.find(") ->");
  if (open == std::string::npos || close == std::string::npos) return args;
  std::string inside = line.substr(open + 1, close - open - 1);
  size_t start = 0;
  while (start <= inside.size()) {
    size_t comma = inside.find(',', start);
    std::string item = inside.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Base 0 reads decimal and 0x numbers alike: "F(16, 0x10) -> 0" gives 16 and 16.
    args.push_back(std::strtoll(item.c_str(), nullptr, 0));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return args;
}

std::vector<std::string> TraceCalls(const std::vector<std::string>& lines, const std::string& call) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.find(call) != std::string::npos) found.push_back(line);
  return found;
}

}  // namespace tw::test
