// TextLayout: DrawText's layout of a block of text in a rectangle, for GDI's DrawText and the D3DX
// font object. Plain code over UTF-16 text and a font's advances, so it runs without a DC or device.
//
// Lines end at line feeds (CR, LF or CR LF) unless the text is one line (DT_SINGLELINE, which drops
// the line feeds). DT_WORDBREAK also ends a line at the last line-break opportunity (text/line_break.h)
// after which the line, less its trailing spaces, still fits the rectangle's width; the spaces at a
// break are dropped. Lines lie the font's height apart and are aligned left, centred or right in the
// rectangle's width; DT_VCENTER and DT_BOTTOM place the block in its height. Empty text has no lines.
// With clipping (no DT_NOCLIP) a line wholly above or below the rectangle is not shown; clipping
// inside a line is the caller's drawing. Where GDI and D3DX differ, LayoutConventions says which
// rule holds; each caller keeps its set beside its DrawText.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace tw::text {

struct LayoutConventions {
  // '&' marks a mnemonic unless DT_NOPREFIX: "&&" shows one ampersand, a lone '&' is dropped (the
  // underline is not drawn). Otherwise '&' is an ordinary character.
  bool mnemonicPrefixes = false;
  // DT_EXPANDTABS moves the pen at a tab to the next stop, every 8 average character widths from the
  // line's start (DT_TABSTOP: the count in bits 8 to 15, which are then not flags); tabs are measured
  // as their glyph when lines are broken. Otherwise those flags are ignored and a tab is a character.
  bool expandTabs = false;
  // DT_EXTERNALLEADING adds the font's external leading between lines. Otherwise it is ignored.
  bool externalLeading = false;
  // A line feed at the end of the text opens an empty last line (else it only ends the last line).
  bool lineAfterFinalLineFeed = false;
  // DT_WORDBREAK breaks a run with no opportunity that is wider than the rectangle after its last
  // character that fits (at least one a line). Otherwise the run stays whole on a line of its own.
  bool splitLongWords = false;
  // DT_WORDBREAK drops the trailing spaces of a line that fits whole too (else only at breaks).
  bool trimUnbrokenLines = false;
  // DT_VCENTER and DT_BOTTOM apply only with DT_SINGLELINE (else to any block).
  bool verticalAlignNeedsSingleLine = false;
  // With both DT_CENTER and DT_RIGHT the line is put right (else centred).
  bool rightBeforeCenter = false;
  // DT_CALCRECT gives the rectangle the lines occupy, moved as alignment placed them. Otherwise it
  // keeps the rectangle's left and top and gives the block's width and height.
  bool calcRectAtText = false;
};

struct LayoutFont {
  int height = 0;  // tmHeight: the distance between lines
  int externalLeading = 0;
  int aveCharWidth = 0;
  std::function<int(char32_t)> advance;  // the pen advance of one code point
};

class TextLayout {
 public:
  struct Line {
    std::u16string text;        // the characters shown: no line feeds, prefixes or spaces at a break
    std::vector<INT> advances;  // one per code unit when tabs were expanded, else empty
    int x = 0, y = 0;           // the line's cell top left corner
    int width = 0;              // the sum of its advances
  };

  TextLayout(std::u16string_view text, UINT format, const RECT& rect, const LayoutFont& font,
             const LayoutConventions& conventions);

  // The format's flags (without DT_TABSTOP's tab size when that is honoured).
  UINT Flags() const { return flags_; }
  const std::vector<Line>& Lines() const { return lines_; }
  int LineHeight() const { return lineHeight_; }
  int Height() const { return static_cast<int>(lines_.size()) * lineHeight_; }
  int Top() const { return top_; }  // the first line's top
  // False for a line that clipping hides whole.
  bool Shows(const Line& line) const;
  // DrawText's result: the height of the text, or when it was placed vertically (DT_VCENTER,
  // DT_BOTTOM) the offset from the rectangle's top to the text's bottom; 0 without lines.
  int DrawnHeight() const;
  // DT_CALCRECT's rectangle (see LayoutConventions::calcRectAtText).
  RECT Measured() const;

 private:
  void Wrap(const std::u16string& paragraph, int maxWidth, const LayoutFont& font, bool trimUnbroken,
            bool splitLongWords);
  void ExpandTabs(Line& line, int tabWidth, const LayoutFont& font);

  UINT flags_;
  RECT rect_;
  bool calcRectAtText_;
  bool placedVertically_ = false;
  std::vector<Line> lines_;
  int lineHeight_ = 0;
  int width_ = 0;
  int top_ = 0;
};

}  // namespace tw::text
