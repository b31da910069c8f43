// FreeTypeText: strings rendered through FreeType directly, for the gallery's references. Faces are
// found by fontconfig from a family name; glyphs come from FreeType's own loader and renderer in
// the mode asked for (1-bit, antialiased, antialiased with light hinting), with FreeType's own
// emboldening and slant where the face lacks the weight or the italic asked for. Nothing here goes
// through the platform's text engine: its layout, glyph cache and renderer are what is judged.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gallery {

enum class RenderMode { Mono, Normal, Light };
const char* ModeName(RenderMode mode);  // "1-bit", "antialiased", "antialiased, light hinting"

struct FaceRequest {
  std::string family;  // the family to find (the face the program's request maps to)
  int height = 0;      // as the program gives it: negative an em height, positive a cell height
  int weight = 400;
  bool italic = false;
};

// Coverage 0..1 over a box of the target's pixels.
struct Coverage {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<float> values;
  float At(int px, int py) const {
    if (px < x || py < y || px >= x + width || py >= y + height) return 0.f;
    return values[static_cast<size_t>(py - y) * width + (px - x)];
  }
};

class FreeTypeText {
 public:
  FreeTypeText();
  ~FreeTypeText();
  FreeTypeText(const FreeTypeText&) = delete;
  FreeTypeText& operator=(const FreeTypeText&) = delete;

  bool Ready() const { return library_ != nullptr; }
  // A font file whose families become findable (a program's private font).
  void AddFontFile(const std::string& path);
  // A fontconfig file of substitutions; with one that names the family `fallback`, characters a
  // face lacks come from that family's faces (as the programs' font mapper takes them), else from
  // whichever face fontconfig finds with the character.
  bool LoadSubstitutions(const std::string& file, const std::string& fallback);

  // The cell of the font: its height and ascent in pixels (0 when no face is found).
  struct Cell {
    int height = 0, ascent = 0;
    std::string file;  // the face file used
  };
  Cell CellOf(const FaceRequest& font);
  // The pen advance of a string, in pixels (the sum of hinted advances, no kerning).
  int Advance(const FaceRequest& font, RenderMode mode, const std::u16string& text);
  // Adds `text` to `out` (the target's pixels, clipped to it) with its cell top-left at (x, y);
  // `extraAdvance` pixels after each character. Coverage adds up and saturates at 1.
  void Draw(const FaceRequest& font, RenderMode mode, const std::u16string& text, int x, int y, int extraAdvance,
            Coverage* out);

 private:
  struct Face;
  Face* FaceFor(const FaceRequest& font);
  Face* FallbackFor(char32_t c);
  Face* OpenFile(const std::string& file, int index);
  Face* OpenMatch(void* pattern);  // an FcPattern*
  // Loads and renders one character at `em` pixels; returns its face's slot or null.
  struct GlyphBits;
  bool Render(Face* face, const FaceRequest& font, RenderMode mode, char32_t c, GlyphBits* out);
  int EmFor(Face* face, const FaceRequest& font);

  void* library_ = nullptr;  // FT_Library
  void* config_ = nullptr;   // FcConfig
  std::string fallbackFamily_;
  std::map<std::string, std::unique_ptr<Face>> faces_;   // by file and index
  std::map<std::string, Face*> byFamily_;                 // by family, weight and slant asked
  std::map<char32_t, Face*> fallback_;
};

}  // namespace gallery
