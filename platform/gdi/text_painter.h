// TextPainter: lays out and draws one line of text in a DC's font: the pen starts at the reference
// point, each character's glyph (placed by its left and top from the pen and the cell top) is blended
// in the text colour, and the pen moves by the glyph's advance (or the caller's spacing array).
// Alignment, the opaque background, clipping and the current position are applied as ExtTextOut
// documents them. Characters a face lacks are the font engine's business (it falls back).
#pragma once

#include <string_view>

#include <windows.h>

#include "text/font_request.h"

namespace tw::text {
class Font;
}  // namespace tw::text

namespace tw::gdi {

class Dc;

class TextPainter {
 public:
  explicit TextPainter(Dc& dc);

  text::Font& GetFont() { return font_; }
  const text::FontMetrics& Metrics() const;
  // Sum of the advances (or of `dx`, one entry per UTF-16 code unit, when given).
  int Width(std::u16string_view text, const INT* dx = nullptr);

  // ExtTextOut: ETO_OPAQUE fills `rect` with the background colour, ETO_CLIPPED clips to it; the
  // opaque background mode fills the text's cell.
  void Output(int x, int y, UINT options, const RECT* rect, std::u16string_view text, const INT* dx);

  // Calls f(codePoint, unitIndex) for each character (surrogate pairs joined; lone ones as they are).
  template <typename F>
  static void ForEachCodePoint(std::u16string_view text, F f) {
    for (size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      size_t at = i;
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      }
      f(c, at);
    }
  }

 private:
  Dc& dc_;
  text::Font& font_;
};

}  // namespace tw::gdi
