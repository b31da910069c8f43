/*
 * Breaks UTF-16 text into lines and places them in a rectangle, following the DT_ format flags.
 * LayOutText first splits the text at line feeds and, under DT_WORDBREAK, has each paragraph
 * wrapped to the box width. Only when all ranges are final does it measure them and set their
 * positions, because vertical alignment needs the total height. Lines are offsets into the
 * caller's text, and widths come from the caller's advance function, called once per code point.
 */
#include "d3dx9/text_layout.h"

#include <windows.h>

#include <algorithm>

#include "text/line_break.h"

namespace tw::d3dx {
namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; }

// Holds a view and a reference, so it must not outlive the arguments of LayOutText.
struct Measure {
  std::u16string_view text;
  const std::function<int(char32_t)>& advance;

  int Width(size_t begin, size_t end) const {
    int width = 0;
    for (size_t i = begin; i < end;) width += advance(NextCodePoint(text, &i));
    return width;
  }
  // End of [begin, end) without its trailing spaces.
  size_t Trimmed(size_t begin, size_t end) const {
    while (end > begin && IsSpace(text[end - 1])) --end;
    return end;
  }
};

// Breaks one paragraph [begin, end) of `text` into lines that fit `maxWidth`.
void WrapParagraph(const Measure& m, size_t begin, size_t end, int maxWidth, std::vector<LayoutLine>* out) {
  std::u16string_view paragraph = m.text.substr(begin, end - begin);
  std::vector<size_t> breaks = text::LineBreakOpportunities(paragraph);
  // The opportunities count from the paragraph's start; from here on they are offsets into the
  // whole text.
  for (size_t& b : breaks) b += begin;
  if (breaks.empty() || breaks.back() != end) breaks.push_back(end);

  size_t lineStart = begin;
  size_t k = 0;
  while (lineStart < end) {
    // The furthest opportunity whose line (without trailing spaces) still fits.
    size_t lineEnd = lineStart;
    while (k < breaks.size() && breaks[k] <= lineStart) ++k;
    int widthSoFar = 0;  // of [lineStart, lineEnd), spaces included
    for (size_t j = k; j < breaks.size(); ++j) {
      const size_t candidate = breaks[j];
      // Trailing spaces may hang over the edge, but count once a word follows. At width 100 and 10
      // per character, "one two " adds up to 80; "three" would make 130, so the line ends there.
      const size_t trimmed = m.Trimmed(lineEnd, candidate);
      if (widthSoFar + m.Width(lineEnd, trimmed) > maxWidth) break;
      widthSoFar += m.Width(lineEnd, candidate);
      lineEnd = candidate;
    }
    if (lineEnd == lineStart) {
      // Nothing up to the next opportunity fits: break after the last character that fits.
      size_t limit = k < breaks.size() ? breaks[k] : end;
      size_t i = lineStart;
      int width = 0;
      size_t fitEnd = lineStart;
      while (i < limit) {
        size_t next = i;
        width += m.advance(NextCodePoint(m.text, &next));
        // At least one character is taken even if it is too wide; otherwise the outer loop would
        // never advance.
        if (width > maxWidth && fitEnd > lineStart) break;
        fitEnd = next;
        i = next;
        if (width > maxWidth) break;  // a single character wider than the line stands alone
      }
      lineEnd = fitEnd;
    }
    LayoutLine line;
    line.begin = lineStart;
    line.end = m.Trimmed(lineStart, lineEnd);
    out->push_back(line);
    // Continues after the trimmed spaces, so they do not open the next line.
    lineStart = lineEnd;
  }
}

}  // namespace

// Needs *offset < text.size() and moves it by one unit, or two for a pair: D83D DE00 gives 0x10000
// + 0xF400 + 0x200 = 0x1F600.
char32_t NextCodePoint(std::u16string_view text, size_t* offset) {
  char16_t c = text[(*offset)++];
  if (c >= 0xD800 && c <= 0xDBFF && *offset < text.size()) {
    char16_t d = text[*offset];
    if (d >= 0xDC00 && d <= 0xDFFF) {
      ++*offset;
      return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (d - 0xDC00);
    }
  }
  if (c >= 0xD800 && c <= 0xDFFF) return 0xFFFD;  // an unpaired surrogate
  return c;
}

Layout LayOutText(std::u16string_view text, uint32_t format, const LayoutBox& box, int lineHeight,
                  const std::function<int(char32_t)>& advance) {
  Layout layout;
  Measure m{text, advance};
  const int boxWidth = box.right - box.left;
  // Takes precedence over DT_WORDBREAK; line feeds stay inside the line.
  if (format & DT_SINGLELINE) {
    if (!text.empty()) layout.lines.push_back({0, text.size(), 0, 0, 0});
  } else {
    size_t start = 0;
    while (start < text.size()) {
      size_t stop = start;
      while (stop < text.size() && text[stop] != u'\n' && text[stop] != u'\r') ++stop;
      if (format & DT_WORDBREAK) {
        // WrapParagraph adds nothing for an empty range, so a blank line is added here.
        if (stop == start)
          layout.lines.push_back({start, start, 0, 0, 0});
        else
          WrapParagraph(m, start, stop, std::max(boxWidth, 0), &layout.lines);
      } else {
        layout.lines.push_back({start, stop, 0, 0, 0});
      }
      if (stop < text.size() && text[stop] == u'\r' && stop + 1 < text.size() && text[stop + 1] == u'\n') ++stop;
      // A break at the very end adds no further empty line.
      start = stop + 1;
    }
  }

  for (LayoutLine& line : layout.lines) {
    line.width = m.Width(line.begin, line.end);
    layout.width = std::max(layout.width, line.width);
  }
  layout.height = static_cast<int>(layout.lines.size()) * lineHeight;

  // Text taller than the box starts above it: 64 high in a 50 box gives top - 14 at the bottom,
  // top - 7 centred.
  int y = box.top;
  if (format & DT_BOTTOM)
    y = box.bottom - layout.height;
  else if (format & DT_VCENTER)
    y = box.top + (box.bottom - box.top - layout.height) / 2;
  layout.top = y;
  for (LayoutLine& line : layout.lines) {
    if (format & DT_RIGHT)
      line.x = box.right - line.width;
    else if (format & DT_CENTER)
      line.x = box.left + (boxWidth - line.width) / 2;
    else
      line.x = box.left;
    line.y = y;
    y += lineHeight;
  }
  return layout;
}

}  // namespace tw::d3dx
