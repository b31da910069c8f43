// FramePacer: limits how often window messages become frames. It measures the rate at which it is
// called since the last frame (timeGetTime, milliseconds) and lets a frame through only when that
// rate is at most 60 calls per second. Two forms share the measurement:
//   Gate: asked by Render; 1 refuses the frame, 0 lets it through (and restarts the measurement).
//   Tick: called for unhandled messages; runs the frame function itself when the rate allows.
#pragma once

#include <windows.h>

struct FramePacer {
  using FrameFunction = void (*)(HWND window);

  DWORD lastTime = 0;          // clock reading the next elapsed time is measured from
  float elapsedSeconds = 0.0f; // time accumulated since the last frame
  DWORD callCount = 0;         // calls since the last frame
  float rate = 0.0f;           // callCount / elapsedSeconds as of the latest call
  bool started = false;        // lastTime has been read (on the first call)

  int Gate();
  int Tick(HWND window, FrameFunction frame);

 private:
  // Steps shared by both forms; returns the clock reading of this call.
  DWORD Measure();
};

// The program's one pacer (read by gdi_text_backbuffer's readout).
extern FramePacer framePacer;
