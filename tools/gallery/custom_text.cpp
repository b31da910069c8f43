/*
 * Prepares and judges runs of the text families on a user's own text. FamilyEntries builds one
 * program entry per family name, with the command line from FamilyArguments. CharacterCoverage
 * looks the text's characters up in the requested font and reports substitutes and gaps.
 * MeasureShaped takes a finished window picture, aligns it with a shaped rendering of the text and
 * ranks the clusters that differ most.
 */
#include "tools/gallery/custom_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "runtime/codepage.h"
#include "text/font_source.h"
#include "text/utf.h"
#include "tools/gallery/families.h"
#include "tools/gallery/shaped_reference.h"

namespace gallery {
namespace {

constexpr int kClientX = 8, kClientY = 31;  // window picture pixels of the client's top-left
constexpr size_t kMostClusters = 24;

// Any name not matched above the last return gets the sprite batch description, so a new family
// needs its own branch here.
const char* Describe(const std::string& family) {
  if (family == "gdi-window") return "Your text with GDI's TextOutW straight into the window's DC, a line at a time.";
  if (family == "dib-quad")
    return "Your text with GDI into a DIB section (no antialiasing), through the magenta colour key into a texture, "
           "drawn as one quad.";
  if (family == "dib-glyph-quads")
    return "The same texture, one quad per UTF-16 unit cut from it at GDI's ABC advances.";
  if (family == "atlas")
    return "The glyph atlas (AtlasFont): printable ASCII rasterised once; every other character is left out.";
  if (family == "fontobj") return "The D3DX font object, each line its own DrawTextW.";
  return "The D3DX font object drawing every line through one sprite batch.";
}

}  // namespace

std::vector<std::string> FamilyArguments(const CustomText& text, const std::string& textPath) {
  std::vector<std::string> args = {"--text-file", textPath, "--font", text.face, "--size",
                                   std::to_string(text.sizePixels), "--weight", std::to_string(text.weight)};
  if (!text.fontFile.empty()) args.insert(args.end(), {"--font-file", text.fontFile});
  if (text.italic) args.push_back("--italic");
  return args;
}

std::vector<ProgramEntry> FamilyEntries(const CustomText& text, const std::string& textPath) {
  std::vector<ProgramEntry> entries;
  for (const std::string& name : families::Names()) {
    ProgramEntry e;
    e.name = name;
    e.group = "Your text";
    e.technique = Describe(name);
    e.text.lines = text.lines;
    e.text.face = tw::codepage::Utf8ToUtf16(text.face);
    // A negative height asks GDI for that em size; a positive one would mean the cell height.
    e.text.height = -text.EmPixels();
    e.text.weight = text.weight;
    e.text.italic = text.italic;
    e.text.x = families::kOriginX;
    e.text.y = families::kOriginY;
    // Both names starting with "dib-" pass through the colour key, which keeps or drops whole
    // pixels, so their text is not antialiased.
    e.text.quality = name.rfind("dib-", 0) == 0 ? NONANTIALIASED_QUALITY : ANTIALIASED_QUALITY;
    e.executable = "textways-family";
    // The family name has to come first, with the shared arguments after it.
    e.args = {name};
    const std::vector<std::string> more = FamilyArguments(text, textPath);
    e.args.insert(e.args.end(), more.begin(), more.end());
    entries.push_back(std::move(e));
  }
  return entries;
}

// Builds the same height, weight, slant, face and quality as FamilyEntries, so the lookup concerns
// the font the family is asked to draw with.
nlohmann::json CharacterCoverage(const std::string& family, const CustomText& text) {
  tw::text::FontRequest request;
  request.height = -text.EmPixels();
  request.weight = text.weight;
  request.italic = text.italic;
  request.face = tw::codepage::Utf8ToUtf16(text.face);
  request.quality = family.rfind("dib-", 0) == 0 ? NONANTIALIASED_QUALITY : ANTIALIASED_QUALITY;
  std::shared_ptr<tw::text::Font> font = tw::text::FontSource::Instance().Realize(request);
  nlohmann::json fallback = nlohmann::json::array(), missing = nlohmann::json::array();
  std::set<char32_t> seen;
  for (const std::string& line : text.lines) {
    const std::u16string wide = tw::codepage::Utf8ToUtf16(line);
    // The loop has no increment of its own: NextCodePoint moves i forward, past both halves of a
    // surrogate pair.
    for (size_t i = 0; i < wide.size();) {
      const char32_t cp = tw::text::NextCodePoint(wide, i);
      // Spaces and control characters are skipped, and the set spans all lines, so a repeated
      // character is reported once.
      if (cp <= U' ' || cp == 0x7F || !seen.insert(cp).second) continue;
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
      std::u16string unit;
      // Rebuilds the surrogate pair for the report. U+1F600 minus 0x10000 is 0xF600, whose upper
      // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
      if (cp >= 0x10000) unit = {char16_t(0xD800 + ((cp - 0x10000) >> 10)), char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF))};
      else unit = {char16_t(cp)};
      const nlohmann::json which = {{"char", tw::codepage::Utf16ToUtf8(unit)}, {"code", hex}};
      // Decided before the font is consulted, because a glyph in the font does not help a family
      // that draws only ASCII.
      if (family == "atlas" && (cp < 32 || cp > 126)) {
        missing.push_back(which);  // the atlas holds printable ASCII only
        continue;
      }
      // Without a font every remaining character counts as missing.
      if (!font) {
        missing.push_back(which);
        continue;
      }
      const tw::text::Glyph& g = font->GlyphFor(cp);
      if (!g.found) {
        missing.push_back(which);
      } else if (g.fallback) {
        nlohmann::json f = which;
        const std::string path = font->FaceFor(cp).first;
        // Keeps the file name alone. If there is no slash, npos + 1 wraps to 0 and the whole
        // string is kept.
        f["face"] = path.substr(path.find_last_of('/') + 1);
        fallback.push_back(f);
      }
    }
  }
  return {{"face", font ? tw::codepage::Utf16ToUtf8(font->FaceName()) : std::string()},
          {"fallback", fallback},
          {"missing", missing}};
}

ShapedQuality MeasureShaped(const Picture& window, const ReferenceText& listed) {
  ShapedQuality s;
  s.quality = MeasureText(
      window, listed, [](const ReferenceText& t, int w, int h, int x, int y) { return ShapedCoverage(t, w, h, x, y); },
      "your text, shaped with HarfBuzz", "HarfBuzz-shaped, antialiased");
  const TextQuality& q = s.quality;
  // Without a valid match the offsets below mean nothing, so the cluster list stays empty.
  if (!q.valid) return s;
  std::vector<ShapedCluster> clusters;
  const int w = window.Width(), h = window.Height();
  // Renders the reference again at the offset the match found, this time also collecting the
  // cluster boxes. The position is the client origin plus the text position plus that offset.
  const std::vector<float> reference =
      ShapedCoverage(listed, w, h, kClientX + listed.x + q.offsetX, kClientY + listed.y + q.offsetY, &clusters);
  struct Scored {
    // Points into clusters, which must not grow or move while scored is in use.
    const ShapedCluster* cluster;
    double error;
  };
  std::vector<Scored> scored;
  for (const ShapedCluster& c : clusters) {
    double sum = 0;
    long n = 0;
    // The box is inclusive and widened by one pixel on each side, to count ink that spilled over
    // its edge, then clipped to the picture.
    for (int y = std::max(0, c.y0 - 1); y <= std::min(h - 1, c.y1 + 1); ++y)
      for (int x = std::max(0, c.x0 - 1); x <= std::min(w - 1, c.x1 + 1); ++x, ++n)
        sum += std::fabs(CoverageAt(q, window.At(x, y)) - reference[size_t(y) * w + x]);
    // The mean keeps large clusters from outranking small ones by area alone. A box wholly outside
    // the picture has no pixels and scores 0.
    scored.push_back({&c, n ? sum / double(n) : 0});
  }
  // A stable sort keeps clusters with equal errors in their original order.
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.error > b.error; });
  for (size_t i = 0; i < scored.size() && i < kMostClusters; ++i) {
    const ShapedCluster& c = *scored[i].cluster;
    // The inclusive corners become position and size: x0 = 10 and x1 = 14 give a width of 5.
    // Errors are rounded to three decimals.
    s.clusters.push_back({{"text", c.text},
                          {"line", c.line},
                          {"box", {c.x0, c.y0, c.x1 - c.x0 + 1, c.y1 - c.y0 + 1}},
                          {"coverageError", std::round(scored[i].error * 1000) / 1000}});
  }
  return s;
}

}  // namespace gallery
