/*
 * Turns an argument list into a GalleryOptions, then reads and checks the text and font the
 * options name. ParseOptions has to come first: LoadCustomText copies size, weight and DPI without
 * testing their ranges again, and picks the text or the file from what was parsed. CheckOnly is
 * separate because it needs the list of known names. Each of the three stops at the first problem
 * with a message in *error, and what it was filling may then be partly written, so use it only
 * after true.
 */
#include "tools/gallery/options.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/codepage.h"

namespace fs = std::filesystem;

namespace gallery {
namespace {

bool Number(const std::string& flag, const std::string& text, int low, int high, int* out, std::string* error) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // An empty text needs its own test, because strtol then leaves end at the terminating NUL. For
  // "12px" end stops at 'p', so trailing characters are refused.
  if (text.empty() || *end || errno || v < low || v > high) {
    *error = flag + ": '" + text + "' is not a number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  *out = int(v);
  return true;
}

// At most 80 bytes of a value in a message, control bytes escaped.
std::string Quoted(const std::string& value) {
  std::string out;
  // The limit counts bytes of the value before escaping, so 80 control bytes make 320 characters
  // of output.
  for (size_t i = 0; i < value.size() && i < 80; ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and get escaped as control
    // bytes. A tab becomes \x09.
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c < 32 || c == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return "'" + out + (value.size() > 80 ? "...'" : "'");
}

// Any byte above the space except DEL counts, so every non-ASCII character is ink, a no-break
// space included.
bool HasInk(const std::string& text) {
  for (unsigned char c : text)
    if (c > ' ' && c != 127) return true;
  return false;
}

}  // namespace

// Scales from 96 DPI and rounds to the nearest pixel, 48 being half the divisor: 15 pixels at 120
// DPI is 18.75, and (1800 + 48) / 96 gives 19.
int CustomText::EmPixels() const { return (sizePixels * dpi + 48) / 96; }

// Takes both "--size=20" and "--size 20"; a repeated option replaces the earlier value. Rules
// between options are tested after the loop, so their order on the command line does not matter.
bool ParseOptions(const std::vector<std::string>& args, GalleryOptions* o, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i], value;
    const size_t eq = arg.find('=');
    // Splits at the first '=' only, so "--text=a=b" gives the value "a=b".
    const bool inlineValue = arg.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inlineValue) value = arg.substr(eq + 1), arg = arg.substr(0, eq);
    // "--italic=1" does not match here and, not being in the list below, ends as an unknown
    // option.
    if (arg == "--italic" && !inlineValue) {
      o->italic = true;
      continue;
    }
    static const std::vector<std::string> valued = {"--out", "--text", "--text-file", "--font", "--font-file",
                                                    "--size", "--weight", "--dpi", "--only", "--baseline",
                                                    "--runs"};
    if (std::find(valued.begin(), valued.end(), arg) == valued.end()) {
      *error = "unknown option " + Quoted(arg);
      return false;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        *error = arg + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like: "--text --italic" makes "--italic" the
      // text.
      value = args[++i];
    }
    // In the number branches a successful Number has already stored the value and makes the
    // condition false; control then falls through the remaining tests, none of which match.
    if (arg == "--out") o->outDir = value;
    else if (arg == "--text") o->text = value;
    else if (arg == "--text-file") o->textFile = value;
    else if (arg == "--font") o->font = value;
    else if (arg == "--font-file") o->fontFile = value;
    else if (arg == "--baseline") o->baseline = value;
    else if (arg == "--size" && !Number(arg, value, 4, 200, &o->sizePixels, error)) return false;
    else if (arg == "--weight" && !Number(arg, value, 1, 1000, &o->weight, error)) return false;
    else if (arg == "--dpi" && !Number(arg, value, 24, 960, &o->dpi, error)) return false;
    else if (arg == "--runs") {
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || errno || n < 1 || n > kMostRuns) {
        *error = "--runs takes a whole number from 1 to " + std::to_string(kMostRuns) + ", not " + Quoted(value);
        return false;
      }
      o->runs = int(n);
    } else if (arg == "--only") {
      // A second --only replaces the first list. Empty pieces are skipped, so "a,,b" gives a and
      // b, while "," alone is refused.
      o->only.clear();
      std::stringstream names(value);
      for (std::string name; std::getline(names, name, ',');)
        if (!name.empty()) o->only.push_back(name);
      if (o->only.empty()) {
        *error = "--only: no name given";
        return false;
      }
    }
  }
  // text is an optional, so an empty --text still counts as given; it is LoadCustomText that
  // refuses it as empty.
  if (o->text && !o->textFile.empty()) {
    *error = "give --text or --text-file, not both";
    return false;
  }
  if (!o->Custom() && (!o->font.empty() || !o->fontFile.empty() || o->italic)) {
    *error = "--font, --font-file and --italic need --text or --text-file";
    return false;
  }
  // A face name is at most 31 UTF-16 units (LF_FACESIZE less its terminator).
  if (!tw::codepage::IsUtf8(o->font) || tw::codepage::Utf8ToUtf16(o->font).size() > 31) {
    *error = "--font: not a face name of at most 31 characters: " + Quoted(o->font);
    return false;
  }
  return true;
}

bool LoadCustomText(const GalleryOptions& o, CustomText* t, std::string* error) {
  std::string bytes;
  if (o.text) {
    bytes = *o.text;
  } else {
    std::error_code ec;
    // With the error_code these calls report failure by returning false and do not throw. A FIFO
    // or folder is turned away before it is opened.
    if (!fs::is_regular_file(o.textFile, ec)) {
      *error = "--text-file " + Quoted(o.textFile) + (fs::exists(o.textFile, ec) ? ": not a regular file" : ": no such file");
      return false;
    }
    // Tested before reading, so that an oversized file is not loaded into memory first.
    if (fs::file_size(o.textFile, ec) > uintmax_t(kMostTextBytes)) {
      *error = "--text-file " + Quoted(o.textFile) + ": larger than " + std::to_string(kMostTextBytes / 1024) + " KiB";
      return false;
    }
    std::ifstream in(o.textFile, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // Copying from an empty file sets the fail state on s, not on in, so an empty file passes here
    // and is refused by HasInk.
    if (!in) {
      *error = "--text-file " + Quoted(o.textFile) + ": cannot be read";
      return false;
    }
    bytes = s.str();
  }
  const std::string what = o.text ? "--text" : "--text-file " + Quoted(o.textFile);
  // The byte order mark goes before the other tests, since its bytes would count as ink and let an
  // otherwise empty file through.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  // This is the first size test for --text, and it covers a file that grew after its size was
  // taken.
  if (int(bytes.size()) > kMostTextBytes) {
    *error = what + ": larger than " + std::to_string(kMostTextBytes / 1024) + " KiB";
    return false;
  }
  if (!tw::codepage::IsUtf8(bytes)) {
    *error = what + ": not UTF-8 text";
    return false;
  }
  if (bytes.find('\0') != std::string::npos) {
    *error = what + ": holds a NUL character";
    return false;
  }
  if (!HasInk(bytes)) {
    *error = what + ": the text is empty";
    return false;
  }
  t->lines.clear();
  std::stringstream s(bytes);
  // Handles LF and CRLF alike and keeps inner empty lines: "a\r\n\r\nb\n" gives "a", "" and "b".
  for (std::string line; std::getline(s, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    t->lines.push_back(line);
  }
  while (!t->lines.empty() && t->lines.back().empty()) t->lines.pop_back();
  if (int(t->lines.size()) > kMostLines) {
    *error = what + ": more than " + std::to_string(kMostLines) + " lines";
    return false;
  }
  t->sizePixels = o.sizePixels;
  t->weight = o.weight;
  t->italic = o.italic;
  // At this default EmPixels returns sizePixels unchanged.
  t->dpi = o.dpi ? o.dpi : 96;
  t->face = o.font;
  t->fontFile.clear();
  if (!o.fontFile.empty()) {
    std::error_code ec;
    const std::string path = fs::absolute(o.fontFile, ec).lexically_normal().string();
    if (ec || !fs::is_regular_file(path, ec)) {
      *error = "--font-file " + Quoted(o.fontFile) + (fs::exists(path, ec) ? ": not a regular file" : ": no such file");
      return false;
    }
    if (!std::ifstream(path, std::ios::binary)) {
      *error = "--font-file " + Quoted(o.fontFile) + ": cannot be read";
      return false;
    }
    // FreeType judges the file: a face it cannot open is not a font.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library)) {
      *error = "FreeType could not start";
      return false;
    }
    const FT_Error opened = FT_New_Face(library, path.c_str(), 0, &face);
    // Copied into a string because family_name belongs to the face, which is released just below.
    std::string family = !opened && face->family_name ? face->family_name : "";
    const bool scalable = !opened && FT_IS_SCALABLE(face);
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    // FT_New_Face returns zero for success, so a nonzero opened means failure.
    if (opened || !scalable || family.empty() || !tw::codepage::IsUtf8(family)) {
      *error = "--font-file " + Quoted(o.fontFile) + ": not a TrueType or OpenType font" +
               (opened ? "" : scalable ? " (no family name)" : " (not scalable)");
      return false;
    }
    t->fontFile = path;
    // --font wins over the name in the file; Arial is used only when neither gives a name.
    if (t->face.empty()) t->face = family;
  }
  if (t->face.empty()) t->face = "Arial";
  return true;
}

// An empty list passes. The known names are joined only once a name has failed.
bool CheckOnly(const std::vector<std::string>& only, const std::vector<std::string>& known, std::string* error) {
  for (const std::string& name : only)
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      std::string list;
      for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
      *error = "--only: unknown name " + Quoted(name) + " (known: " + list + ")";
      return false;
    }
  return true;
}

}  // namespace gallery
