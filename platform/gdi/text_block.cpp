/*
 * Lays a string out as positioned lines, with all the work done in the constructor. Multi-line
 * text is cut at line ends and each piece goes through Break, which appends to lines_. Tabs are
 * expanded only after that, and alignment comes last because it needs the final line widths. The
 * painter supplies the measurements, so the layout fits its font.
 */
#include "gdi/text_block.h"

#include <algorithm>

#include "gdi/text_painter.h"
#include "text/font_source.h"
#include "text/line_break.h"

namespace tw::gdi {
namespace {

std::u16string StripPrefixes(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      // A pair is consumed together, so "a&&b&c" becomes "a&bc"; a lone ampersand at the very end
      // is dropped too.
      if (i + 1 < text.size() && text[i + 1] == u'&') out += u'&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; }

std::u16string TrimTrailingSpaces(std::u16string s) {
  while (!s.empty() && IsSpace(s.back())) s.pop_back();
  return s;
}

}  // namespace

TextBlock::TextBlock(TextPainter& painter, std::u16string_view source, const RECT& rect, UINT format) {
  const text::FontMetrics& m = painter.Metrics();
  const int tabChars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
  if (format & DT_TABSTOP) format &= ~0xFF00u;  // those bits are the tab size, not flags
  lineHeight_ = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
  std::u16string text = (format & DT_NOPREFIX) ? std::u16string(source) : StripPrefixes(source);
  const int rectWidth = rect.right - rect.left;

  if (format & DT_SINGLELINE) {
    std::u16string line;
    for (char16_t c : text)
      if (c != u'\r' && c != u'\n') line += c;  // line feeds do not show in a single line
    lines_.push_back({line, 0, 0, painter.Width(line), {}});
  } else {
    size_t start = 0;
    // i runs one past the end so that the last piece is added as well: empty text gives one empty
    // line, and "a\n" gives "a" and an empty line.
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
      Break(painter, text.substr(start, i - start), rectWidth, (format & DT_WORDBREAK) != 0);
      if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }

  if (format & DT_EXPANDTABS) {
    // Both maxima keep the tab width at 1 or more, because ExpandTabs divides by it; a tab count
    // of 0 would otherwise make it 0.
    int tabWidth = std::max(1, tabChars * std::max(1, m.aveCharWidth));
    for (Line& line : lines_)
      if (line.text.find(u'\t') != std::u16string::npos) ExpandTabs(painter, line, tabWidth);
  }
  for (const Line& line : lines_) width_ = std::max(width_, line.width);
  top_ = rect.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM)
      top_ = rect.bottom - lineHeight_;
    else if (format & DT_VCENTER)
      top_ = rect.top + (rect.bottom - rect.top - lineHeight_) / 2;
  }
  int y = top_;
  for (Line& line : lines_) {
    line.y = y;
    y += lineHeight_;
    if (format & DT_CENTER)
      line.x = rect.left + (rectWidth - line.width) / 2;
    else if (format & DT_RIGHT)
      line.x = rect.right - line.width;
    else
      line.x = rect.left;
  }
}

void TextBlock::ExpandTabs(TextPainter& painter, Line& line, int tabWidth) {
  line.advances.assign(line.text.size(), 0);
  int pen = 0;
  TextPainter::ForEachCodePoint(line.text, [&](char32_t c, size_t at) {
    if (c == U'\t') {
      // A pen already on a stop moves a full tab further: with tabWidth 40, pen 50 advances (1 +
      // 1) * 40 - 50 = 30, and pen 40 advances 40.
      line.advances[at] = (pen / tabWidth + 1) * tabWidth - pen;
      line.text[at] = u' ';  // moves the pen, shows nothing
    } else {
      line.advances[at] = painter.GetFont().GlyphFor(c).advance;
    }
    pen += line.advances[at];
  });
  line.width = pen;
}

void TextBlock::Break(TextPainter& painter, const std::u16string& line, int maxWidth, bool wordBreak) {
  int width = painter.Width(line);
  if (!wordBreak || width <= maxWidth || line.empty()) {
    lines_.push_back({line, 0, 0, width, {}});
    return;
  }
  std::u16string rest = line;
  while (!rest.empty()) {
    std::vector<size_t> breaks = text::LineBreakOpportunities(rest);
    size_t take = 0;
    for (size_t b : breaks) {
      // Spaces at the break do not count towards the width. With maxWidth 50 and trimmed widths
      // 30, 48 and 70 at successive breaks, the second is taken.
      std::u16string candidate = TrimTrailingSpaces(rest.substr(0, b));
      if (take != 0 && painter.Width(candidate) > maxWidth) break;
      take = b;  // the first piece is taken even when it is too wide: words are not split
      if (painter.Width(candidate) > maxWidth) break;
    }
    // With no usable break the whole rest is taken, so each pass shortens rest and the loop ends.
    if (take == 0) take = rest.size();
    std::u16string piece = TrimTrailingSpaces(rest.substr(0, take));
    lines_.push_back({piece, 0, 0, painter.Width(piece), {}});
    rest.erase(0, take);
    size_t lead = 0;
    while (lead < rest.size() && IsSpace(rest[lead])) ++lead;
    rest.erase(0, lead);
  }
}

}  // namespace tw::gdi
