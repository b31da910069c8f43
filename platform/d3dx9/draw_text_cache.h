// DrawTextCache: a font object's recent DrawText layouts, kept as the glyphs each one places. A
// layout depends only on the text, the format and the rectangle (a font's advances and cached
// glyphs never change), so a DrawText that repeats one of the last kEntries finds the glyphs to
// draw without laying the text out again. The least recently used entry makes room for a new one.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::d3dx {

// One glyph quad of a layout: texels `source` of atlas page `page`, drawn with its top left at
// (x, y) (already cut to the rectangle when the format clips).
struct PlacedGlyph {
  int page;
  RECT source;
  int x, y;
};

struct LaidOutText {
  bool hasLines = false;  // false: the text has no lines, and nothing is drawn
  INT height = 0;         // DrawText's result
  RECT measured{};        // DT_CALCRECT's rectangle
  std::vector<PlacedGlyph> glyphs;
};

class DrawTextCache {
 public:
  static constexpr size_t kEntries = 16;

  // The layout of (text, format, box): a kept one, or else the one `layOut(LaidOutText&)` makes
  // (kept only when it returns; what it throws passes through and keeps nothing).
  template <class LayOut>
  const LaidOutText& Get(std::u16string_view text, DWORD format, const RECT& box, LayOut&& layOut) {
    if (Entry* hit = Find(text, format, box)) return hit->layout;
    Entry& slot = Victim();
    slot.valid = false;
    slot.text.assign(text);
    slot.format = format;
    slot.box = box;
    slot.layout.hasLines = false;
    slot.layout.height = 0;
    slot.layout.measured = RECT{};
    slot.layout.glyphs.clear();
    layOut(slot.layout);
    slot.valid = true;
    slot.used = ++clock_;
    return slot.layout;
  }

 private:
  struct Entry {
    bool valid = false;
    uint64_t used = 0;
    DWORD format = 0;
    RECT box{};
    std::u16string text;
    LaidOutText layout;
  };
  Entry* Find(std::u16string_view text, DWORD format, const RECT& box);
  Entry& Victim();

  std::array<Entry, kEntries> entries_;
  uint64_t clock_ = 0;
};

}  // namespace tw::d3dx
