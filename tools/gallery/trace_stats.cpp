/*
 * Cuts a trace into frames and sums up what they cost. ReadTrace gathers counts and lines until a
 * WndProc line, which comes after the calls of its dispatch, then stores them as a frame or
 * discards them if nothing was drawn or presented. MedianCost and CallsPerFrame work on the stored
 * frames and leave out the same leading ones through Settled. CallName and IsDrawCall also serve
 * the text replay, which has to find the same frames.
 */
#include "tools/gallery/trace_stats.h"

#include <algorithm>
#include <fstream>

namespace gallery {
namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool IsDraw(const std::string& name) {
  // Names are compared whole. Adding one changes the draw count and also which dispatches are
  // frames, and so the frame indexes.
  static const char* const draws[] = {
      "IDirect3DDevice9::DrawPrimitive", "IDirect3DDevice9::DrawIndexedPrimitive",
      "IDirect3DDevice9::DrawPrimitiveUP", "IDirect3DDevice9::DrawIndexedPrimitiveUP",
      "ID3DXSprite::Draw", "ID3DXFont::DrawTextA", "ID3DXFont::DrawTextW", "TextOutW", "TextOutA",
      "ExtTextOutA", "ExtTextOutW", "DrawTextW", "DrawTextA", "BitBlt", "TransparentBlt", "FillRect",
      "Ellipse"};
  for (const char* d : draws)
    if (name == d) return true;
  return false;
}

// A dispatch made a frame when it presented or drew: an empty paint is not a frame.
bool MarksFrame(const std::string& name) { return name == "IDirect3DDevice9::Present" || IsDraw(name); }

std::string WithoutClock(const std::string& line) {
  const size_t space = line.find(' ');
  return space == std::string::npos ? line : line.substr(space + 1);
}

}  // namespace

std::string CallName(const std::string& line) {
  size_t space = line.find(' ');
  if (space == std::string::npos) return "";
  // The parenthesis is sought after the clock's space: "12 TextOutW(HDC#1" gives TextOutW.
  size_t paren = line.find('(', space);
  if (paren == std::string::npos) return "";
  return line.substr(space + 1, paren - space - 1);
}

bool IsDrawCall(const std::string& name) { return IsDraw(name); }

void CountCall(const std::string& name, CallCounts* counts) {
  // Each call falls into exactly one of these three kinds, so Total() counts it once. The counts
  // below come on top: a DrawPrimitive adds to both d3d9 and draws.
  if (StartsWith(name, "ID3DX") || StartsWith(name, "D3DX")) {
    ++counts->d3dx;
  } else if (StartsWith(name, "IDirect3D") || name == "Direct3DCreate9") {
    ++counts->d3d9;
  } else {
    ++counts->gdi;
  }
  // Matched by ending, so that locks on any interface count.
  if (name.ends_with("::Lock") || name.ends_with("::LockRect")) ++counts->locks;
  if (IsDraw(name)) ++counts->draws;
  if (name == "IDirect3DDevice9::CreateTexture") ++counts->textureCreations;
}

TraceStats ReadTrace(const std::vector<std::string>& lines) {
  TraceStats stats;
  CallCounts pending;
  std::vector<std::string> pendingLines;
  bool pendingFrame = false;
  for (const std::string& line : lines) {
    if (StartsWith(line, "exit ")) {
      stats.ended = true;
      // Values that do not match stay at -1.
      sscanf(line.c_str(), "exit live-gdi=%d live-com=%d", &stats.liveGdiAtExit, &stats.liveComAtExit);
      continue;
    }
    std::string name = CallName(line);
    if (name.empty()) continue;
    if (name == "WndProc") {
      if (pendingFrame) {
        Frame frame;
        frame.calls = pending;
        size_t at = line.find("cpu-us=");
        // The 7 skips "cpu-us=" itself; the number ends at the first character that is no digit.
        if (at != std::string::npos) frame.cpuMicroseconds = std::stol(line.substr(at + 7));
        frame.lines = std::move(pendingLines);
        frame.lines.push_back(WithoutClock(line));
        stats.frames.push_back(std::move(frame));
      }
      // Also needed after the move above, which leaves the vector in an unspecified state.
      pendingLines.clear();
      pending = CallCounts();
      pendingFrame = false;
      continue;
    }
    CountCall(name, &pending);
    // The total also takes in calls of dispatches that made no frame.
    CountCall(name, &stats.total);
    pendingLines.push_back(WithoutClock(line));
    if (MarksFrame(name)) pendingFrame = true;
  }
  return stats;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

namespace {
std::vector<const Frame*> Settled(const std::vector<Frame>& frames, size_t settle) {
  std::vector<const Frame*> out;
  // With `settle` 10, eleven frames leave only the last, but ten are all used.
  size_t start = frames.size() > settle ? settle : 0;
  // The pointers are into the caller's vector, which must stay unchanged while they are used.
  for (size_t i = start; i < frames.size(); ++i) out.push_back(&frames[i]);
  return out;
}
}  // namespace

long MedianCost(const std::vector<Frame>& frames, size_t settle) {
  std::vector<long> costs;
  for (const Frame* f : Settled(frames, settle))
    if (f->cpuMicroseconds >= 0) costs.push_back(f->cpuMicroseconds);
  if (costs.empty()) return -1;
  std::sort(costs.begin(), costs.end());
  // For an even number this is the upper of the middle two: 10, 20, 30, 40 gives 30.
  return costs[costs.size() / 2];
}

std::map<std::string, double> CallsPerFrame(const std::vector<Frame>& frames, size_t settle) {
  std::map<std::string, double> perFrame;
  std::vector<const Frame*> settled = Settled(frames, settle);
  if (settled.empty()) return perFrame;
  for (const Frame* f : settled) {
    // A key is made even when its count is 0, so one settled frame is enough for all of them to be
    // present.
    perFrame["gdi"] += f->calls.gdi;
    perFrame["d3d9"] += f->calls.d3d9;
    perFrame["d3dx"] += f->calls.d3dx;
    perFrame["locks"] += f->calls.locks;
    perFrame["draws"] += f->calls.draws;
    perFrame["textureCreations"] += f->calls.textureCreations;
  }
  for (auto& [key, value] : perFrame) value /= static_cast<double>(settled.size());
  return perFrame;
}

}  // namespace gallery
