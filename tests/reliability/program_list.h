// The sixteen programs, for the tests that run every one of them.
#pragma once

#include <string>
#include <vector>

namespace tw::test {

inline const std::vector<std::string>& AllPrograms() {
  static const std::vector<std::string> programs = {
      "gdi_text_basic",  "gdi_text_font",         "gdi_text_backbuffer", "gdi_text_colorkey",
      "dib_text_sprite", "dib_text_sprite_sized", "quad_indexed_basic",  "quad_text_textout",
      "quad_text_fitted", "glyph_quads_row",      "glyph_quads_two_lines", "glyph_quads_grid",
      "atlas_font",      "fontobj_basic",         "fontobj_sizes",       "fontobj_styles"};
  return programs;
}

// The programs that make frames from a stream of messages (a gate or a tick pacer).
inline const std::vector<std::string>& PacedPrograms() {
  static const std::vector<std::string> programs = {
      "dib_text_sprite", "dib_text_sprite_sized", "quad_indexed_basic", "quad_text_textout",
      "quad_text_fitted", "glyph_quads_row", "glyph_quads_two_lines", "glyph_quads_grid",
      "gdi_text_backbuffer", "gdi_text_colorkey"};
  return programs;
}

}  // namespace tw::test
