// TextBlock: DrawText's layout of a block of text in a rectangle. Lines end at line feeds (CR, LF or
// CR LF) unless the text is one line (DT_SINGLELINE); DT_WORDBREAK also ends a line where the next
// word would cross the rectangle's right edge (at the line-break opportunities of the text; a word
// wider than the rectangle stays whole, and the spaces at a break are dropped). Lines lie tmHeight
// apart (plus tmExternalLeading with DT_EXTERNALLEADING), aligned left, centred or right; a single
// line may also be centred vertically or put at the bottom. Without DT_NOPREFIX, "&&" shows one
// ampersand and a lone "&" is dropped (the mnemonic underline is not drawn). DT_EXPANDTABS moves
// the pen at a tab to the next stop, every 8 average character widths from the line's start (the
// count from DT_TABSTOP's high byte instead when that flag is given); tabs are measured as their
// glyph when lines are broken.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace tw::gdi {

class TextPainter;

class TextBlock {
 public:
  struct Line {
    std::u16string text;
    int x = 0, y = 0;  // the line's top left corner
    int width = 0;
    std::vector<INT> advances;  // one per code unit when tabs were expanded, else empty
  };

  TextBlock(TextPainter& painter, std::u16string_view text, const RECT& rect, UINT format);

  const std::vector<Line>& Lines() const { return lines_; }
  int LineHeight() const { return lineHeight_; }
  // The width of the widest line and the height of all lines.
  int Width() const { return width_; }
  int Height() const { return static_cast<int>(lines_.size()) * lineHeight_; }
  // The top of the first line.
  int Top() const { return top_; }

 private:
  void Break(TextPainter& painter, const std::u16string& line, int maxWidth, bool wordBreak);
  void ExpandTabs(TextPainter& painter, Line& line, int tabWidth);

  std::vector<Line> lines_;
  int lineHeight_ = 0;
  int width_ = 0;
  int top_ = 0;
};

}  // namespace tw::gdi
