// textways-gallery's command line, and the user's text and font it names, checked before anything
// runs: a bad value is a message and exit code 2.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gallery {

struct GalleryOptions {
  std::string outDir = "gallery";
  std::optional<std::string> text;  // --text
  std::string textFile;             // --text-file
  std::string font;                 // --font (UTF-8)
  std::string fontFile;             // --font-file
  int sizePixels = 16;              // --size: the em in pixels at 96 pixels per inch
  int weight = 400;
  bool italic = false;
  int dpi = 0;                      // --dpi; 0: the platform's default
  std::vector<std::string> only;    // --only, split at commas
  std::string baseline;             // --baseline OLD/report.json
  int runs = 7;                     // --runs: measuring runs of each program, pooled
  bool Custom() const { return text.has_value() || !textFile.empty(); }
};

// The user's text and face, read and checked.
struct CustomText {
  std::vector<std::string> lines;  // UTF-8, trailing empty lines dropped
  std::string face;                // the family asked for (UTF-8): --font, or the font file's own
  std::string fontFile;            // absolute, or empty
  int sizePixels = 16, weight = 400, dpi = 96;
  bool italic = false;
  int EmPixels() const;            // at the DPI
};

constexpr int kMostRuns = 100;
constexpr int kMostTextBytes = 64 * 1024;
constexpr int kMostLines = 64;

// False with the message for an unknown option or a value out of range.
bool ParseOptions(const std::vector<std::string>& args, GalleryOptions* options, std::string* error);

// Reads and checks the text (UTF-8, not empty, at most kMostTextBytes and kMostLines) and the font
// file (a TrueType or OpenType face FreeType opens). False with the message.
bool LoadCustomText(const GalleryOptions& options, CustomText* text, std::string* error);

// Checks --only against the names known: false with the message naming the first unknown one.
bool CheckOnly(const std::vector<std::string>& only, const std::vector<std::string>& known, std::string* error);

}  // namespace gallery
