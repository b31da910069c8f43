// The text calls of one frame, as the trace records them: each string with its place
// (point or rectangle), DrawText format, colour and the font it was drawn in (from the
// CreateFont / D3DXCreateFont line of the font selected into the DC, or named on the font object's
// DrawText line). Read from the whole trace, so that fonts and colours set before the frame count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gallery {

struct TracedFont {
  std::u16string face;
  int height = 0, weight = 400;
  bool italic = false;
  int quality = 0;
};

struct TextCall {
  std::string call;        // TextOutW, DrawTextW, ID3DXFont::DrawTextA, ...
  std::u16string text;
  bool drawText = false;   // laid out in a rectangle with a format (else at a point)
  int x = 0, y = 0;        // the point, or the rectangle's left and top
  int right = 0, bottom = 0;
  uint32_t format = 0;
  uint32_t argb = 0xFF000000;  // colour with alpha (GDI text is opaque)
  TracedFont font;
  bool onScreen = false;   // drawn into the window (its DC or the back buffer) rather than off screen
  bool opaque = false;     // GDI's OPAQUE background mode: the text's cells are filled first
  uint32_t bkArgb = 0xFFFFFFFF;  // with this colour
};

// `lines` are the trace's lines (with their clock); `frame` the 0-based frame index as ReadTrace
// counts frames. Empty when that frame made no text call.
std::vector<TextCall> SettledTextCalls(const std::vector<std::string>& lines, size_t frame);
// The text calls of the last frame before the first line that holds `until` (the message that
// follows the capture), or of the trace's last frame when `until` is empty or never comes: the
// frame the window's picture shows.
std::vector<TextCall> CapturedTextCalls(const std::vector<std::string>& lines, const std::string& until);

// The fields of a call's argument list ("(a, b, "c, d", (1, 2, 3, 4))" -> a | b | "c, d" | (1, 2, 3, 4)).
std::vector<std::string> SplitArguments(const std::string& line);
// A quoted trace string ("..." with \n, \t, \", \\ and \xNN escapes) as UTF-16.
std::u16string Unquote(const std::string& quoted);

}  // namespace gallery
