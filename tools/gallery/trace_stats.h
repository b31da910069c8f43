// What a program's trace says about its frames: which dispatched messages made a frame, what each
// cost in CPU time (the cpu-us value of its WndProc line) and which platform calls it made.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace gallery {

// Calls by kind. gdi counts user32 and gdi32 calls, d3d9 the Direct3D object and its interfaces,
// d3dx the sprite and the font object.
struct CallCounts {
  long gdi = 0, d3d9 = 0, d3dx = 0;
  long locks = 0, draws = 0, textureCreations = 0;
  long Total() const { return gdi + d3d9 + d3dx; }
};

struct Frame {
  long cpuMicroseconds = -1;  // -1 when the WndProc line carries no cpu-us
  CallCounts calls;
  // Its calls in order without the clock, the WndProc line of the message that made it last.
  std::vector<std::string> lines;
};

struct TraceStats {
  std::vector<Frame> frames;
  CallCounts total;       // every call in the trace
  int liveGdiAtExit = -1, liveComAtExit = -1;
  bool ended = false;     // the exit line is there
};

// A frame is a dispatched message whose handling presented a back buffer or drew (GDI text, blits,
// fills, shapes); a paint that drew nothing is not one.
TraceStats ReadTrace(const std::vector<std::string>& lines);
std::vector<std::string> ReadLines(const std::string& path);

// The function or Interface::Method a trace line names, or "" for lines that are not calls.
std::string CallName(const std::string& line);
// Whether a call of that name draws (text, blits, fills, shapes, primitives, sprites).
bool IsDrawCall(const std::string& name);
// Adds one call of that name to the counts.
void CountCall(const std::string& name, CallCounts* counts);

// The median cost over the frames after the first `settle` ones (all of them if there are fewer).
long MedianCost(const std::vector<Frame>& frames, size_t settle);
// Mean calls per frame over the same frames.
std::map<std::string, double> CallsPerFrame(const std::vector<Frame>& frames, size_t settle);

}  // namespace gallery
