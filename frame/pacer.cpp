#include "frame/pacer.h"

#include <mmsystem.h>

namespace {
constexpr float kMaxRate = 60.0f;      // calls per second
constexpr float kSecondsPerMs = 0.001f;
}  // namespace

FramePacer framePacer;

DWORD FramePacer::Measure() {
  if (!started) {
    lastTime = timeGetTime();
    started = true;
  }
  DWORD now = timeGetTime();
  DWORD age = now - lastTime;  // unsigned: correct across the counter's wrap
  float ageMs = static_cast<float>(static_cast<double>(age));
  elapsedSeconds += ageMs * kSecondsPerMs;
  callCount += 1;
  rate = static_cast<float>(callCount) / elapsedSeconds;  // 0 elapsed: +infinity
  return now;
}

int FramePacer::Gate() {
  DWORD now = Measure();
  if (rate > kMaxRate) return 1;  // lastTime stays at the last frame
  callCount = 0;
  elapsedSeconds = 0.0f;
  lastTime = now;
  return 0;
}

int FramePacer::Tick(HWND window, FrameFunction frame) {
  DWORD now = Measure();
  if (kMaxRate >= rate) {
    if (frame) frame(window);  // before the reset: the frame sees the rate that let it through
    callCount = 0;
    elapsedSeconds = 0.0f;
  }
  lastTime = now;
  return 0;
}
