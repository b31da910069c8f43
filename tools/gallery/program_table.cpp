#include "tools/gallery/program_table.h"

namespace gallery {

const std::vector<std::string>& Groups() {
  static const std::vector<std::string> groups = {
      "GDI in the window", "DIB through a colour key, D3DX sprite", "DIB through a colour key, one quad",
      "DIB through a colour key, a quad per glyph", "Glyph atlas", "D3DX font object"};
  return groups;
}

const std::vector<ProgramEntry>& Programs() {
  // Crops are in window pixels: the client area starts at (8, 31).
  static const std::vector<ProgramEntry> programs = {
      {"gdi_text_basic", "GDI in the window",
       "GDI draws an ellipse and text straight into the window's DC on every paint.", "", false,
       {60, 100, 200, 60}},
      {"gdi_text_font", "GDI in the window",
       "GDI text in a created font straight into the window; Space draws a text box with DrawTextW.",
       "Space", false, {8, 40, 140, 50}},
      {"gdi_text_backbuffer", "GDI in the window",
       "The frame is composed in an off-screen bitmap and copied to the window with TransparentBlt.",
       "Space", false, {8, 40, 140, 40}},
      {"gdi_text_colorkey", "GDI in the window",
       "GDI text in a 32-bit DIB section, converted in place through the magenta colour key, then copied to the window.",
       "", false, {60, 85, 160, 60}},
      {"dib_text_sprite", "DIB through a colour key, D3DX sprite",
       "GDI text in a DIB section, copied through the colour key into a texture and drawn with ID3DXSprite.",
       "", false, {50, 80, 160, 50}},
      {"dib_text_sprite_sized", "DIB through a colour key, D3DX sprite",
       "As dib_text_sprite, but only the measured extent of the text is transferred each frame.", "",
       false, {50, 80, 160, 50}},
      {"quad_indexed_basic", "DIB through a colour key, one quad",
       "One indexed quad of coloured pre-transformed vertices (no text: the baseline quad).", "", true,
       {50, 75, 100, 60}},
      {"quad_text_textout", "DIB through a colour key, one quad",
       "The whole 256 x 256 text texture on one indexed pre-transformed quad.", "", true,
       {50, 80, 200, 50}},
      {"quad_text_fitted", "DIB through a colour key, one quad",
       "One quad refitted every frame to the measured size of its text.", "", true, {50, 75, 200, 40}},
      {"glyph_quads_row", "DIB through a colour key, a quad per glyph",
       "One textured quad per glyph, laid out in a row 2 pixels apart, cut from a texture sized to the text.",
       "", true, {50, 75, 200, 40}},
      {"glyph_quads_two_lines", "DIB through a colour key, a quad per glyph",
       "The first two glyphs as two quads side by side, each cut from its cell of the text texture.", "",
       true, {50, 75, 120, 40}},
      {"glyph_quads_grid", "DIB through a colour key, a quad per glyph",
       "One quad per glyph in rows and columns, the text broken at its line feeds.", "", true,
       {50, 75, 160, 70}},
      {"atlas_font", "Glyph atlas",
       "Printable ASCII rasterised once by GDI into a 16-bit atlas, drawn as batches of textured triangles.",
       "", false, {24, 50, 160, 40}},
      {"fontobj_basic", "D3DX font object",
       "ID3DXFont draws and caches its own glyphs: opaque, half-transparent and word-wrapped lines.", "",
       false, {8, 110, 240, 80}},
      {"fontobj_sizes", "D3DX font object",
       "ID3DXFont heights: points through the screen's pixels per inch against a plain cell height.", "",
       false, {8, 110, 240, 80}},
      {"fontobj_styles", "D3DX font object",
       "One private face (2002.ttf) in italic, weights and qualities, with a shadow and an outline.", "",
       false, {8, 40, 240, 80}},
  };
  return programs;
}

}  // namespace gallery
