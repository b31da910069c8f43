// TextLayout: where DrawText's lines break and where each line starts, for the D3DX font object.
// Plain code over UTF-16 text and a measure of advances, so it runs without a device.
//
// Lines end at line feeds ("\r\n", "\n" or "\r") unless DT_SINGLELINE. With DT_WORDBREAK a line
// also ends at the last break opportunity (ICU's line-break iterator) that still fits the width;
// a run that has no opportunity and does not fit breaks after the last character that fits (at
// least one character a line). Spaces at the end of a wrapped line do not count towards its width.
// Alignment: DT_CENTER and DT_RIGHT place each line in the rectangle's width, DT_VCENTER and
// DT_BOTTOM place the block of lines in its height; DT_LEFT and DT_TOP are the default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tw::d3dx {

struct LayoutLine {
  size_t begin = 0, end = 0;  // UTF-16 offsets of the characters drawn (no line feed, no trailing space)
  int x = 0, y = 0;           // the pen position of the line's cell top-left corner
  int width = 0;              // the sum of the advances drawn
};

struct LayoutBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct Layout {
  std::vector<LayoutLine> lines;
  int width = 0;   // the widest line
  int height = 0;  // lines x lineHeight
  int top = 0;     // y of the first line
};

// `advance` gives the pixel advance of one code point.
Layout LayOutText(std::u16string_view text, uint32_t format, const LayoutBox& box, int lineHeight,
                  const std::function<int(char32_t)>& advance);

// Decodes the code point at `offset` (a surrogate pair or one unit) and moves `offset` past it.
char32_t NextCodePoint(std::u16string_view text, size_t* offset);

}  // namespace tw::d3dx
