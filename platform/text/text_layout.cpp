/*
 * Turns a text into positioned lines entirely in the constructor; the const methods afterwards
 * only read the result. Flags and line height are settled first, then prefixes are stripped, the
 * text is split at line feeds, and Wrap breaks each paragraph when DT_WORDBREAK is set. Lines are
 * stored at 0, 0 and get their position in the last loop. Tabs are expanded after breaking but
 * before the widest line is taken and the lines are aligned, since expansion changes a line's
 * width.
 */
#include "text/text_layout.h"

#include <algorithm>

#include "text/line_break.h"
#include "text/utf.h"

namespace tw::text {
namespace {

// Reads left to right, so in "&&&a" the first two give one '&' and the third is dropped, leaving
// "&a". A single '&' at the end of the text goes too.
std::u16string StripPrefixes(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') out += u'&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; }

bool IsLineFeed(char16_t c) { return c == u'\r' || c == u'\n'; }

// The advances of `text` summed up to each code unit: widths[i] is the width of text[0, i).
std::vector<int> RunningWidths(std::u16string_view text, const LayoutFont& font) {
  std::vector<int> widths(text.size() + 1, 0);
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const int advance = font.advance(NextCodePoint(text, i));
    // A surrogate pair gets its advance on its second unit; the first repeats the width before it.
    // A pair advancing 10 at the start gives 0, 0, 10.
    for (size_t k = at; k < i; ++k) widths[k + 1] = widths[at] + (k + 1 == i ? advance : 0);
  }
  return widths;
}

int WidthOf(std::u16string_view text, const LayoutFont& font) {
  int width = 0;
  for (size_t i = 0; i < text.size();) width += font.advance(NextCodePoint(text, i));
  return width;
}

}  // namespace

TextLayout::TextLayout(std::u16string_view source, UINT format, const RECT& rect, const LayoutFont& font,
                       const LayoutConventions& conventions)
    : flags_(format), rect_(rect), calcRectAtText_(conventions.calcRectAtText) {
  int tabChars = 8;
  if (conventions.expandTabs && (format & DT_TABSTOP)) {
    tabChars = static_cast<int>((format >> 8) & 0xFF);
    flags_ &= ~0xFF00u;  // those bits are the tab size, not flags
  }
  // Reads flags_ and not format: DT_EXTERNALLEADING lies in bits 8 to 15, which hold the tab size
  // when DT_TABSTOP is honoured.
  lineHeight_ = font.height + ((conventions.externalLeading && (flags_ & DT_EXTERNALLEADING)) ? font.externalLeading : 0);
  top_ = rect.top;
  // Tests the source before prefixes are stripped, so a text of just "&" still gets one empty
  // line.
  if (source.empty()) return;

  const std::u16string text = (conventions.mnemonicPrefixes && !(flags_ & DT_NOPREFIX)) ? StripPrefixes(source)
                                                                                        : std::u16string(source);
  const int rectWidth = rect.right - rect.left;
  if (flags_ & DT_SINGLELINE) {
    std::u16string line;
    for (char16_t c : text)
      if (!IsLineFeed(c)) line += c;
    const int width = WidthOf(line, font);
    lines_.push_back({std::move(line), {}, 0, 0, width});
  } else {
    for (size_t start = 0;;) {
      size_t stop = start;
      while (stop < text.size() && !IsLineFeed(text[stop])) ++stop;
      const bool last = stop == text.size();
      // An empty rest with start above 0 is what follows a final line feed: for "ab\n" the second
      // round has start = stop = 3.
      if (!(last && start == stop && start > 0 && !conventions.lineAfterFinalLineFeed)) {
        std::u16string paragraph = text.substr(start, stop - start);
        if (flags_ & DT_WORDBREAK) {
          Wrap(paragraph, rectWidth, font, conventions.trimUnbrokenLines, conventions.splitLongWords);
        } else {
          const int width = WidthOf(paragraph, font);
          lines_.push_back({std::move(paragraph), {}, 0, 0, width});
        }
      }
      if (last) break;
      if (text[stop] == u'\r' && stop + 1 < text.size() && text[stop + 1] == u'\n') ++stop;
      start = stop + 1;
    }
  }

  if (conventions.expandTabs && (flags_ & DT_EXPANDTABS)) {
    // The two minimums of 1 keep the divisor in ExpandTabs above zero when the font gives no
    // average width or the tab count is 0.
    const int tabWidth = std::max(1, tabChars * std::max(1, font.aveCharWidth));
    for (Line& line : lines_)
      if (line.text.find(u'\t') != std::u16string::npos) ExpandTabs(line, tabWidth, font);
  }
  for (const Line& line : lines_) width_ = std::max(width_, line.width);

  placedVertically_ = (flags_ & (DT_VCENTER | DT_BOTTOM)) &&
                      (!conventions.verticalAlignNeedsSingleLine || (flags_ & DT_SINGLELINE));
  if (placedVertically_) {
    if (flags_ & DT_BOTTOM)
      top_ = rect.bottom - Height();
    else
      top_ = rect.top + (rect.bottom - rect.top - Height()) / 2;
  }
  bool center = (flags_ & DT_CENTER) != 0, right = (flags_ & DT_RIGHT) != 0;
  if (center && right) (conventions.rightBeforeCenter ? center : right) = false;
  int y = top_;
  for (Line& line : lines_) {
    line.y = y;
    y += lineHeight_;
    if (center)
      line.x = rect.left + (rectWidth - line.width) / 2;
    else if (right)
      line.x = rect.right - line.width;
    else
      line.x = rect.left;
  }
}

void TextLayout::Wrap(const std::u16string& paragraph, int maxWidth, const LayoutFont& font, bool trimUnbroken,
                      bool splitLongWords) {
  const std::vector<int> widths = RunningWidths(paragraph, font);
  auto width = [&](size_t begin, size_t end) { return widths[end] - widths[begin]; };
  auto trimmed = [&](size_t begin, size_t end) {
    while (end > begin && IsSpace(paragraph[end - 1])) --end;
    return end;
  };
  auto add = [&](size_t begin, size_t end) {
    lines_.push_back({paragraph.substr(begin, end - begin), {}, 0, 0, width(begin, end)});
  };
  const size_t size = paragraph.size();
  // An empty paragraph has to be added here, as the loop below would give it no line. With
  // trimUnbroken a paragraph that fits goes on to the loop to lose its trailing spaces.
  if (size == 0 || (!trimUnbroken && width(0, size) <= maxWidth)) {
    add(0, size);
    return;
  }
  const std::vector<size_t> breaks = LineBreakOpportunities(paragraph);
  size_t k = 0;
  for (size_t lineStart = 0; lineStart < size;) {
    while (k < breaks.size() && breaks[k] <= lineStart) ++k;
    // The furthest opportunity whose line, less its trailing spaces, still fits.
    size_t lineEnd = lineStart;
    for (size_t j = k; j < breaks.size() && width(lineStart, trimmed(lineStart, breaks[j])) <= maxWidth; ++j)
      lineEnd = breaks[j];
    if (lineEnd == lineStart) {
      const size_t limit = k < breaks.size() ? breaks[k] : size;
      lineEnd = limit;
      if (splitLongWords) {
        // After the last character that fits; a character wider than the line stands alone.
        size_t fitEnd = lineStart;
        for (size_t i = lineStart; i < limit;) {
          NextCodePoint(paragraph, i);
          // This test ends the line before the character that overflows. The one after fitEnd is
          // set succeeds only when the line's first character is itself too wide, and keeps it so
          // that lineStart advances.
          if (width(lineStart, i) > maxWidth && fitEnd > lineStart) break;
          fitEnd = i;
          if (width(lineStart, i) > maxWidth) break;
        }
        lineEnd = fitEnd;
      }
    }
    add(lineStart, trimmed(lineStart, lineEnd));
    // Skipping the spaces at the break keeps them off the next line, and spaces that run to the
    // end of the paragraph do not open an empty line.
    lineStart = lineEnd;
    while (lineStart < size && IsSpace(paragraph[lineStart])) ++lineStart;
  }
}

void TextLayout::ExpandTabs(Line& line, int tabWidth, const LayoutFont& font) {
  line.advances.assign(line.text.size(), 0);
  int pen = 0;
  for (size_t i = 0; i < line.text.size();) {
    const size_t at = i;
    const char32_t c = NextCodePoint(line.text, i);
    if (c == U'\t') {
      // Goes to the next stop strictly after the pen: with stops every 40, a pen at 10 moves 30
      // and a pen at 40 moves 40.
      line.advances[at] = (pen / tabWidth + 1) * tabWidth - pen;
      line.text[at] = u' ';  // moves the pen, shows nothing
    } else {
      line.advances[at] = font.advance(c);
    }
    pen += line.advances[at];
  }
  line.width = pen;
}

bool TextLayout::Shows(const Line& line) const {
  // A line that only touches an edge is hidden, whether it ends exactly at rect_.top or starts at
  // rect_.bottom.
  return (flags_ & DT_NOCLIP) || (line.y < rect_.bottom && line.y + lineHeight_ > rect_.top);
}

int TextLayout::DrawnHeight() const {
  if (lines_.empty()) return 0;
  // For two 16-pixel lines at the bottom of a rectangle from 20 to 70, top_ is 38 and the result
  // 38 + 32 - 20 = 50.
  return placedVertically_ ? top_ + Height() - rect_.top : Height();
}

RECT TextLayout::Measured() const {
  RECT r = rect_;
  if (lines_.empty()) {
    r.right = r.left;
    r.bottom = r.top;
    return r;
  }
  if (calcRectAtText_) {
    r.left = lines_.front().x;
    r.right = lines_.front().x + lines_.front().width;
    for (const Line& line : lines_) {
      r.left = std::min<LONG>(r.left, line.x);
      r.right = std::max<LONG>(r.right, line.x + line.width);
    }
    r.top = top_;
  } else {
    r.right = r.left + width_;
  }
  r.bottom = r.top + Height();
  return r;
}

}  // namespace tw::text
