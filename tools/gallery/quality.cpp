/*
 * Measures how closely the text in a window picture matches a reference rendering. One MeasureText
 * replays traced calls, or lines from the program list, through FreeType: calls become runs, runs
 * become layers of coverage, and overlapping layers become lines whose composed colours are
 * compared with the window. The other takes a ready coverage map from a renderer and works with
 * one background and one text colour. Both try small shifts around the expected place, keep the
 * one with the least error, and take their figures there. A measurement that cannot be made
 * returns early with a note.
 */
#include "tools/gallery/quality.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace gallery {
namespace {

// Window picture pixels = client pixels + (8, 31).
constexpr int kClientX = 8, kClientY = 31;
// Six either way makes 13 x 13 = 169 places to try.
constexpr int kSearch = 6;       // pixels either way from the first place
constexpr double kOffLine = 48;  // RGB distance from the background-text line that makes a fringe

// DrawText formats.
constexpr uint32_t kCenter = 0x1, kRight = 0x2, kVCenter = 0x4, kBottom = 0x8, kWordBreak = 0x10,
                   kSingleLine = 0x20, kNoClip = 0x100, kCalcRect = 0x400, kNoPrefix = 0x800;

struct Rgb {
  double r = 0, g = 0, b = 0;
};
Rgb Split(uint32_t p) { return {double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF)}; }
// Rounds each channel to the nearest whole value and holds it to 0..255; the top byte stays zero.
uint32_t Pack(const Rgb& c) {
  auto v = [](double x) { return uint32_t(std::clamp(std::lround(x), 0L, 255L)); };
  return v(c.r) << 16 | v(c.g) << 8 | v(c.b);
}
// Sum of the channel differences, 0 to 765 (black against white). The thresholds of 192 below are
// on this scale, whereas kOffLine is a straight-line distance.
double L1(const Rgb& a, const Rgb& b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }
Rgb Mix(const Rgb& under, const Rgb& over, double a) {
  return {under.r + a * (over.r - under.r), under.g + a * (over.g - under.g), under.b + a * (over.b - under.b)};
}
// Position of p between background b and text t (0 to 1), and its distance from that line.
void Project(const Rgb& p, const Rgb& b, const Rgb& t, double* along, double* off) {
  // The pixel is projected onto the line from b to t. With white b and black t, pure red lands at
  // u = 2/3, the grey (85, 85, 85), about 208 away from it: far off the line. A neutral grey has a
  // distance of 0.
  const double dr = t.r - b.r, dg = t.g - b.g, db = t.b - b.b;
  const double len2 = dr * dr + dg * dg + db * db;
  // Equal colours give no line, so u is 0 and the distance is simply that from b.
  double u = len2 > 0 ? ((p.r - b.r) * dr + (p.g - b.g) * dg + (p.b - b.b) * db) / len2 : 0;
  u = std::clamp(u, 0.0, 1.0);
  const double er = p.r - (b.r + u * dr), eg = p.g - (b.g + u * dg), eb = p.b - (b.b + u * db);
  *along = u;
  *off = std::sqrt(er * er + eg * eg + eb * eb);
}

// The map is walked in ascending order and a later colour must be strictly more frequent, so a tie
// goes to the lowest value. An empty map gives 0, which is black.
uint32_t Commonest(const std::map<uint32_t, long>& counts) {
  uint32_t best = 0;
  long most = -1;
  for (const auto& [colour, n] : counts)
    if (n > most) most = n, best = colour;
  return best;
}

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    // The lead byte carries the high bits and each further byte six more: U+20AC becomes E2 82 AC.
    if (c < 0x80) out += char(c);
    else if (c < 0x800) out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    else if (c < 0x10000) out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
    else
      out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F)), out += char(0x80 | (c >> 6 & 0x3F)),
          out += char(0x80 | (c & 0x3F));
  }
  return out;
}

std::u16string Utf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    // The lead byte tells how many bytes follow, and the mask keeps its payload: 0x1F for one,
    // 0x0F for two, 0x07 for three. E2 82 AC thus gives 2, then 0x82, then 0x20AC.
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more) cp = c & (0x3F >> more);
    ++i;
    // The size test ends a sequence cut short by the end of the string; the bits read so far are
    // kept.
    for (int k = 0; k < more && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

// One line of text as a call draws it, in the target's pixels.
struct Run {
  std::u16string text;
  int x = 0, y = 0, extra = 0;
  FaceRequest font;
  uint32_t argb = 0xFF000000;
  bool clip = false;
  // Left and top are inside the clip, right and bottom are not.
  int clipL = 0, clipT = 0, clipR = 0, clipB = 0;
  int call = 0;  // index of the call it belongs to
  bool opaque = false;  // the text's cell filled in `bk` first (GDI's OPAQUE background mode)
  uint32_t bk = 0;
};

// Drops the mnemonic marks of DrawText: "&File" gives "File" and "A && B" gives "A & B". An
// ampersand at the very end has nothing to mark and stays.
std::u16string WithoutPrefixes(const std::u16string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

// Break opportunities by ICU's line-break rules (after spaces; between most CJK characters).
std::vector<size_t> Breaks(const std::u16string& text) {
  // End offsets of the pieces, ascending. The text's length comes last even when ICU fails, so the
  // wrapping loop covers the whole paragraph; after a failure the text is one piece.
  std::vector<size_t> out;
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* it = ubrk_open(UBRK_LINE, "ko", reinterpret_cast<const UChar*>(text.data()),
                                 static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status) || !it) {
    out.push_back(text.size());
    return out;
  }
  ubrk_first(it);
  for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it)) out.push_back(static_cast<size_t>(b));
  ubrk_close(it);
  if (out.empty() || out.back() != text.size()) out.push_back(text.size());
  return out;
}

std::u16string TrimEnd(std::u16string s) {
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.pop_back();
  return s;
}

// The lines a DrawText call shows: at line feeds unless single-line, wrapped to the rectangle's
// width under DT_WORDBREAK.
std::vector<std::u16string> DrawTextLines(const TextCall& c, const FaceRequest& font, RenderMode mode, FreeTypeText* ft) {
  // Prefixes go before anything is measured, so a mark that is not shown takes no width when lines
  // are wrapped.
  std::u16string text = c.format & kNoPrefix ? c.text : WithoutPrefixes(c.text);
  std::vector<std::u16string> paragraphs;
  if (c.format & kSingleLine) {
    for (char16_t& ch : text)
      if (ch == u'\n' || ch == u'\r') ch = u' ';
    paragraphs.push_back(text);
  } else {
    std::u16string current;
    for (size_t i = 0; i < text.size(); ++i) {
      // Dropping the carriage return makes CR LF a single break.
      if (text[i] == u'\r') continue;
      if (text[i] == u'\n') {
        paragraphs.push_back(current);
        current.clear();
      } else {
        current += text[i];
      }
    }
    paragraphs.push_back(current);
  }
  const int width = c.right - c.x;
  if (!(c.format & kWordBreak) || width <= 0) return paragraphs;
  std::vector<std::u16string> lines;
  for (const std::u16string& p : paragraphs) {
    // Greedy by break opportunities; a word wider than the rectangle on its own starts a line
    // and is broken between characters.
    auto fits = [&](size_t a, size_t b) { return ft->Advance(font, mode, TrimEnd(p.substr(a, b - a))) <= width; };
    // `start` is where the current line begins and `from` the last break that fitted. For "the
    // quick fox" in a width that holds "the quick", the breaks are 4, 10 and 13: at 13 the text no
    // longer fits, so "the quick" is emitted and the next line starts at 10. Trailing blanks are
    // not measured, so a space at the edge does not force a wrap.
    size_t start = 0, from = 0;
    for (size_t b : Breaks(p)) {
      if (!fits(start, b) && from > start) {
        lines.push_back(TrimEnd(p.substr(start, from - start)));
        start = from;
      }
      while (!fits(start, b)) {
        // At least one unit goes on each line, even if it is too wide, so the loop moves forward
        // on each round.
        size_t k = start + 1;
        while (k < b && fits(start, k + 1)) ++k;
        // A cut before a low surrogate would split a character, so the pair stays together.
        if (k < b && p[k] >= 0xDC00 && p[k] < 0xE000) ++k;
        if (k >= b) break;
        lines.push_back(p.substr(start, k - start));
        start = k;
      }
      from = b;
    }
    // Pushed even when empty: a blank paragraph keeps its row, and the lines below it stay at the
    // right height.
    lines.push_back(TrimEnd(p.substr(start)));
  }
  return lines;
}

RenderMode ModeOf(int quality) { return quality == 3 ? RenderMode::Mono : RenderMode::Normal; }
// For either mode that ModeOf returns, this gives a different one, so the second rendering is a
// real alternative.
RenderMode SecondOf(RenderMode m) { return m == RenderMode::Mono ? RenderMode::Normal : RenderMode::Light; }

// A line's coverage in the target's pixels, with its colour.
struct Layer {
  Coverage coverage;
  Rgb colour;
  double alpha = 1;
  int call = 0;
  // Both corners are inclusive; an inkX1 below inkX0, as at the start, means no ink.
  int inkX0 = 0, inkY0 = 0, inkX1 = -1, inkY1 = -1;  // target pixels
  std::string text;
  bool fill = false;  // an opaque call's cell, not glyphs
};

// The cell an OPAQUE text call fills under its glyphs: its advance wide, its font's cell high.
Layer CellFill(const Run& run, RenderMode mode, FreeTypeText* ft) {
  Layer layer;
  const int height = ft->CellOf(run.font).height;
  // The extra spacing is counted once for each UTF-16 unit of the text.
  const int width = ft->Advance(run.font, mode, run.text) + run.extra * static_cast<int>(run.text.size());
  Coverage& cov = layer.coverage;
  cov.x = run.x, cov.y = run.y, cov.width = std::clamp(width, 0, 8192), cov.height = std::clamp(height, 0, 8192);
  cov.values.assign(static_cast<size_t>(cov.width) * cov.height, 1.f);
  for (int y = 0; y < cov.height; ++y)
    for (int x = 0; x < cov.width; ++x) {
      const int px = cov.x + x, py = cov.y + y;
      // Clipped pixels get zero coverage rather than a smaller cell, so the grid still starts at
      // the run's origin.
      if (run.clip && (px < run.clipL || py < run.clipT || px >= run.clipR || py >= run.clipB))
        cov.values[static_cast<size_t>(y) * cov.width + x] = 0;
    }
  if (cov.width > 0 && cov.height > 0) layer.inkX0 = cov.x, layer.inkY0 = cov.y, layer.inkX1 = cov.x + cov.width - 1, layer.inkY1 = cov.y + cov.height - 1;
  layer.colour = Split(run.bk & 0xFFFFFF);
  layer.alpha = 1;
  layer.call = run.call;
  layer.fill = true;
  return layer;
}

Layer Rasterize(const Run& run, RenderMode mode, FreeTypeText* ft) {
  Layer layer;
  const FreeTypeText::Cell cell = ft->CellOf(run.font);
  const int advance = ft->Advance(run.font, mode, run.text) + run.extra * static_cast<int>(run.text.size());
  // Margin for glyphs that reach beyond their advance or cell. A cell 40 high gives a pad of 20;
  // with an advance of 100 the grid is 160 wide, 20 to the left of the origin and 40 past the
  // advance.
  const int pad = std::max(8, cell.height / 2);
  Coverage& cov = layer.coverage;
  // At most a large screen's worth: what lies beyond is never compared.
  constexpr int kLargest = 8192;
  cov.x = run.x - pad, cov.y = run.y - pad;
  cov.width = std::clamp(advance + 3 * pad, 0, kLargest), cov.height = std::clamp(cell.height + 2 * pad, 0, kLargest);
  cov.values.assign(static_cast<size_t>(cov.width) * cov.height, 0.f);
  ft->Draw(run.font, mode, run.text, run.x, run.y, run.extra, &cov);
  bool inked = false;
  for (int y = 0; y < cov.height; ++y)
    for (int x = 0; x < cov.width; ++x) {
      float& v = cov.values[static_cast<size_t>(y) * cov.width + x];
      const int px = cov.x + x, py = cov.y + y;
      // Clipping comes before the ink box is extended, so glyph parts outside the rectangle do not
      // enlarge it.
      if (run.clip && (px < run.clipL || py < run.clipT || px >= run.clipR || py >= run.clipB)) v = 0;
      if (v <= 0) continue;
      if (!inked) layer.inkX0 = layer.inkX1 = px, layer.inkY0 = layer.inkY1 = py, inked = true;
      layer.inkX0 = std::min(layer.inkX0, px), layer.inkX1 = std::max(layer.inkX1, px);
      layer.inkY0 = std::min(layer.inkY0, py), layer.inkY1 = std::max(layer.inkY1, py);
    }
  layer.colour = Split(run.argb & 0xFFFFFF);
  // The top byte of the colour is its opacity: 0xFF gives 1.
  layer.alpha = double(run.argb >> 24) / 255.0;
  layer.call = run.call;
  layer.text = Utf8(run.text);
  return layer;
}

// Corners are inclusive, so (2, 3) to (5, 4) has area 4 x 2 = 8. The default box is empty and
// serves as the starting value for Unite.
struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < x0 || y1 < y0; }
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  long Area() const { return Empty() ? 0 : long(x1 - x0 + 1) * (y1 - y0 + 1); }
};
Box Unite(const Box& a, const Box& b) {
  // An empty box must not take part: its zero corner would pull the union to the origin.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
long Overlap(const Box& a, const Box& b) {
  // The + 1 follows from inclusive corners: columns 0..9 and 8..20 share two, 8 and 9.
  const int w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0) + 1, h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0) + 1;
  return w > 0 && h > 0 ? long(w) * h : 0;
}

}  // namespace

// Works in two coordinate systems. Runs, layers, boxes and cells are in target pixels; adding (ox,
// oy), found by the search, gives window pixels. For text drawn into the window the two differ by
// the found offset alone, since the client origin is already in the runs.
TextQuality MeasureText(const Picture& window, const std::vector<TextCall>& calls, const ReferenceText& listed, int inkedX,
                        int inkedY, int inkedWidth, int inkedHeight, FreeTypeText* ft, FaceMapper mapFace) {
  TextQuality q;
  const int w = window.Width(), h = window.Height();
  // The comma expression sets the note and then yields q; `valid` is assigned near the end, once
  // pixels have been compared.
  if (w == 0 || h == 0) return q.note = "no picture", q;
  if (!ft || !ft->Ready()) return q.note = "FreeType could not be started", q;

  // The program's background: the commonest colour of its client area.
  std::map<uint32_t, long> all;
  // The frame is left out: 31 rows at the top, 8 pixels on the other three sides.
  for (int y = kClientY; y < h - kClientX; ++y)
    for (int x = kClientX; x < w - kClientX; ++x) ++all[window.At(x, y)];
  const uint32_t background = Commonest(all);
  const Rgb bg = Split(background);

  // What to replay, and where its pixels lie in the window picture at first.
  bool offScreen = false;
  // One call drawn elsewhere is enough to treat the whole set as off screen.
  for (const TextCall& c : calls) offScreen = offScreen || !c.onScreen;
  std::vector<Run> runs;
  RenderMode mode = RenderMode::Normal;
  auto faceRequest = [&](const TracedFont& f) {
    return FaceRequest{mapFace(f), f.height, f.weight, f.italic};
  };
  if (calls.empty() || (offScreen && !listed.lines.empty())) {
    if (listed.lines.empty()) return q.note = "the frame the capture shows draws no text and the program list describes none", q;
    q.source = calls.empty() ? "program list" : "trace font, program list layout";
    const TracedFont traced = calls.empty() ? TracedFont{listed.face, listed.height, listed.weight, listed.italic, listed.quality}
                                            : calls.front().font;
    mode = ModeOf(traced.quality);
    // The text colour: the trace's where it has one, else the commonest colour far from the
    // background inside the inked box.
    uint32_t argb = calls.empty() ? 0 : calls.front().argb;
    if (calls.empty()) {
      // Colours must lie more than 192 from the background to count, which keeps faint edge pixels
      // from being taken for the text colour: grey 200 on white is 3 x 55 = 165 away and is
      // skipped.
      std::map<uint32_t, long> far;
      for (int y = inkedY; y < inkedY + inkedHeight && y < h; ++y)
        for (int x = inkedX; x < inkedX + inkedWidth && x < w; ++x)
          if (L1(Split(window.At(x, y)), bg) > 192) ++far[window.At(x, y)];
      if (far.empty()) return q.note = "no text colour stands out from the background", q;
      argb = 0xFF000000u | Commonest(far);
    }
    const FaceRequest font = faceRequest(traced);
    // Distance between rows: a cell of 16 and a gap of 4 put row 2 at 40 pixels below the first.
    const int step = ft->CellOf(font).height + listed.lineGap;
    for (size_t row = 0; row < listed.lines.size(); ++row) {
      Run r;
      r.text = Utf16(listed.lines[row]);
      r.x = kClientX + listed.x, r.y = kClientY + listed.y + static_cast<int>(row) * step;
      r.extra = listed.glyphGap;
      r.font = font;
      r.argb = argb;
      // Here this is a row of the list and not an index into `calls`, which may be empty; the
      // rasterize step below looks calls up only when the source is "trace".
      r.call = static_cast<int>(row);
      runs.push_back(r);
    }
    q.calls = static_cast<int>(calls.size());
    // The listed lines are already placed in window pixels, so the search starts at their own
    // position and not at the inked box.
    offScreen = false;
  } else {
    // The rasterize lambda compares this exact string to decide whether run.call may index
    // `calls`, so the two must change together.
    q.source = "trace";
    q.calls = static_cast<int>(calls.size());
    // The figures are in the first call's quality (each call is rendered in its own).
    mode = ModeOf(calls.front().font.quality);
    for (size_t i = 0; i < calls.size(); ++i) {
      const TextCall& c = calls[i];
      // DT_CALCRECT measures the text without drawing it, so there is nothing to compare.
      if (c.drawText && (c.format & kCalcRect)) continue;
      const FaceRequest font = faceRequest(c.font);
      const RenderMode m = ModeOf(c.font.quality);
      // On screen the call's pixels are client pixels; off screen they are placed below.
      const int ox = offScreen ? 0 : kClientX, oy = offScreen ? 0 : kClientY;
      Run base;
      base.font = font;
      base.argb = c.argb;
      base.call = static_cast<int>(i);
      base.opaque = c.opaque;
      base.bk = c.bkArgb;
      // A plain text call is one run at its own position, with no wrapping, prefix handling or
      // clip rectangle.
      if (!c.drawText) {
        base.text = c.text;
        base.x = ox + c.x, base.y = oy + c.y;
        runs.push_back(base);
        continue;
      }
      const std::vector<std::u16string> lines = DrawTextLines(c, font, m, ft);
      const int cellHeight = ft->CellOf(font).height;
      const int width = c.right - c.x, height = c.bottom - c.y;
      int top = c.y;
      // DrawText aligns vertically for single-line text only. A rectangle 30 high with a cell of
      // 16 starts centred text 7 below its top.
      if ((c.format & kSingleLine) && height > 0) {
        if (c.format & kVCenter) top = c.y + (height - cellHeight) / 2;
        else if (c.format & kBottom) top = c.bottom - cellHeight;
      }
      for (size_t l = 0; l < lines.size(); ++l) {
        Run r = base;
        r.text = lines[l];
        const int advance = ft->Advance(font, m, r.text);
        int x = c.x;
        // Uses the advance in the call's own mode: 60 wide in a rectangle of 100 starts 20 in.
        // Centring wins when both flags are set.
        if (width > 0 && (c.format & kCenter)) x = c.x + (width - advance) / 2;
        else if (width > 0 && (c.format & kRight)) x = c.right - advance;
        r.x = ox + x, r.y = oy + top + static_cast<int>(l) * cellHeight;
        r.clip = !(c.format & kNoClip);
        r.clipL = ox + c.x, r.clipT = oy + c.y, r.clipR = ox + c.right, r.clipB = oy + c.bottom;
        // Empty lines are not drawn, but they have used up their row number, so later lines keep
        // their place.
        if (!r.text.empty()) runs.push_back(r);
      }
    }
  }
  if (runs.empty()) return q.note = "the text calls draw nothing to compare", q;

  // Which layers come out, and in what order, depends on the runs and not on the mode. Groups
  // store layer indices from the first rendering and apply them to the second, so this must stay
  // so.
  auto rasterize = [&](RenderMode m) {
    std::vector<Layer> layers;
    for (const Run& r : runs) {
      // Each call keeps its own quality; the second rendering swaps every call's mode alike.
      const RenderMode own = q.source == "trace" ? ModeOf(calls[static_cast<size_t>(r.call)].font.quality) : mode;
      // The cell goes in before its glyphs because layers are blended in order; the other way
      // round it would cover them.
      if (r.opaque) layers.push_back(CellFill(r, m == mode ? own : SecondOf(own), ft));
      layers.push_back(Rasterize(r, m == mode ? own : SecondOf(own), ft));
    }
    return layers;
  };
  std::vector<Layer> layers = rasterize(mode);
  Box ink;
  for (const Layer& l : layers) ink = Unite(ink, {l.inkX0, l.inkY0, l.inkX1, l.inkY1});
  if (ink.Empty()) return q.note = "the reference has no ink", q;

  // The first place: the calls' own for text drawn into the window, else the inked box's centre.
  int baseX = 0, baseY = 0;
  if (offScreen) {
    // Lines up the two centres; the + 1 is there because ink.x1 is inclusive. An inked box at 100,
    // 40 wide, has its centre at 120; ink from 0 to 19 has it at 10, so baseX is 110.
    baseX = inkedX + inkedWidth / 2 - (ink.x0 + ink.x1 + 1) / 2;
    baseY = inkedY + inkedHeight / 2 - (ink.y0 + ink.y1 + 1) / 2;
  }

  // Lines: layers whose boxes overlap by half of the smaller one (a shadow, an outline) are one.
  struct Group {
    Box box;  // target pixels: ink, two around
    std::vector<size_t> layers;
  };
  std::vector<Group> groups;
  for (size_t i = 0; i < layers.size(); ++i) {
    const Layer& l = layers[i];
    // Layers without ink join no line, so they count neither in the figures nor in a line's calls.
    if (l.inkX1 < l.inkX0) continue;
    const Box b{l.inkX0 - 2, l.inkY0 - 2, l.inkX1 + 2, l.inkY1 + 2};
    Group* into = nullptr;
    // The last group that matches takes the layer. A 40 x 16 box and its shadow one pixel right
    // and down share 39 x 15 = 585 pixels; twice that exceeds 640, so they form one line.
    for (Group& g : groups)
      if (Overlap(g.box, b) * 2 >= std::min(g.box.Area(), b.Area())) into = &g;
    if (into) into->box = Unite(into->box, b), into->layers.push_back(i);
    else groups.push_back({b, {i}});
  }
  Box united;
  for (const Group& g : groups) united = Unite(united, g.box);

  // The colour under each line in the program: the commonest in its box at the first place,
  // outside the cells an opaque call fills.
  std::vector<Rgb> under(groups.size());
  for (size_t gi = 0; gi < groups.size(); ++gi) {
    std::map<uint32_t, long> counts, outside;
    const Box& b = groups[gi].box;
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x) {
        const int px = x + baseX, py = y + baseY;
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        ++counts[window.At(px, py)];
        bool filled = false;
        // Pixels under an opaque cell show the call's own fill, not what lay there before, so they
        // are counted apart.
        for (size_t li : groups[gi].layers) filled = filled || (layers[li].fill && layers[li].coverage.At(x, y) > 0);
        if (!filled) ++outside[window.At(px, py)];
      }
    // Falls back from the pixels outside the cells to the whole box, and to the client background
    // when the box lies wholly outside the window.
    under[gi] = !outside.empty() ? Split(Commonest(outside)) : counts.empty() ? bg : Split(Commonest(counts));
  }

  // Over the united box: the line each pixel belongs to (the last that covers it), and the
  // reference composed over that line's colour underneath.
  if (long(united.x1) - united.x0 >= 8192 || long(united.y1) - united.y0 >= 8192)
    return q.note = "the text calls spread wider than any window", q;
  // After the check above neither side exceeds 8192, which bounds the grid of cells.
  const int uw = united.x1 - united.x0 + 1, uh = united.y1 - united.y0 + 1;
  struct Cell {
    // -1 marks a pixel no line's box covers; such cells are skipped in the sums.
    int group = -1;
    Rgb ref;
    double refCoverage = 0;
    // Set where the reference itself leaves the background-text line, as a coloured shadow can
    // make it do, so that the program is not charged with a fringe there.
    bool refOff = false;
    Rgb text;   // the line's topmost opaque colour
    Rgb base;   // what the text lies on: the colour under the line, or an opaque call's cell
    double contrast = 1;
  };
  // Takes layers from the rasterize step in either mode; `groups` and `under` come from the first
  // rendering and serve both.
  auto compose = [&](const std::vector<Layer>& ls) {
    std::vector<Cell> cells(static_cast<size_t>(uw) * uh);
    for (size_t gi = 0; gi < groups.size(); ++gi) {
      const Group& g = groups[gi];
      Rgb text = ls[g.layers.front()].colour;
      double best = -1;
      for (size_t li : g.layers)
        if (!ls[li].fill && ls[li].alpha >= best) best = ls[li].alpha, text = ls[li].colour;
      // Later groups overwrite the cells where boxes overlap, so each pixel is judged against one
      // line.
      for (int y = g.box.y0; y <= g.box.y1; ++y)
        for (int x = g.box.x0; x <= g.box.x1; ++x) {
          Cell& c = cells[static_cast<size_t>(y - united.y0) * uw + (x - united.x0)];
          c.group = static_cast<int>(gi);
          c.text = text;
          Rgb colour = under[gi];
          c.base = under[gi];
          double coverage = 0;
          for (size_t li : g.layers) {
            const double a = ls[li].coverage.At(x, y) * ls[li].alpha;
            colour = Mix(colour, ls[li].colour, a);
            if (ls[li].fill) {
              coverage = 0;  // glyph coverage only: an opaque cell is not ink
              if (a > 0) c.base = ls[li].colour;
            } else {
              coverage = std::max(coverage, a);
            }
          }
          // At least 1, so the division by it stays defined when text and base have the same
          // colour.
          c.contrast = std::max(1.0, L1(text, c.base));
          c.ref = colour;
          c.refCoverage = coverage;
          double u = 0, off = 0;
          // Tests the composed reference by the same rule that the program's pixels meet later.
          Project(colour, c.base, text, &u, &off);
          c.refOff = off > kOffLine;
        }
    }
    return cells;
  };
  // Dividing by the contrast makes faint and strong text comparable: black on white has a contrast
  // of 765, so a grey 51 off in each channel costs 153 / 765 = 0.2. The cap of 1 keeps a single
  // stray pixel from outweighing the rest. A place outside the window counts as the colour under
  // the line, so missing text still costs.
  auto errorAt = [&](const std::vector<Cell>& cells, int dx, int dy) {
    double sum = 0;
    for (int y = 0; y < uh; ++y)
      for (int x = 0; x < uw; ++x) {
        const Cell& c = cells[static_cast<size_t>(y) * uw + x];
        if (c.group < 0) continue;
        const int px = united.x0 + x + dx, py = united.y0 + y + dy;
        const Rgb p = px >= 0 && py >= 0 && px < w && py < h ? Split(window.At(px, py)) : under[c.group];
        sum += std::min(1.0, L1(p, c.ref) / c.contrast);
      }
    return sum;
  };
  const std::vector<Cell> cells = compose(layers);
  double best = 1e300;
  for (int dy = -kSearch; dy <= kSearch; ++dy)
    for (int dx = -kSearch; dx <= kSearch; ++dx) {
      const double e = errorAt(cells, baseX + dx, baseY + dy);
      // Strictly less, so among equal places the first one tried stays: lowest dy, then lowest dx.
      if (e < best) best = e, q.offsetX = dx, q.offsetY = dy;
    }
  const int ox = baseX + q.offsetX, oy = baseY + q.offsetY;

  // The figures at that place, whole and by line.
  q.lines.resize(groups.size());
  std::vector<long> linePixels(groups.size(), 0);
  std::vector<double> lineError(groups.size(), 0);
  long pixels = 0;
  double error = 0;
  for (int y = 0; y < uh; ++y)
    for (int x = 0; x < uw; ++x) {
      const Cell& c = cells[static_cast<size_t>(y) * uw + x];
      if (c.group < 0) continue;
      const int px = united.x0 + x + ox, py = united.y0 + y + oy;
      const Rgb p = px >= 0 && py >= 0 && px < w && py < h ? Split(window.At(px, py)) : under[c.group];
      // The same measure as in errorAt, so this error and the second mode's can be compared
      // directly.
      const double e = std::min(1.0, L1(p, c.ref) / c.contrast);
      error += e, ++pixels;
      lineError[c.group] += e, ++linePixels[c.group];
      double u = 0, off = 0;
      Project(p, c.base, c.text, &u, &off);
      // A fringe pixel is never counted as ink as well; ink must lie near the line and at least
      // halfway to the text colour.
      if (off > kOffLine && !c.refOff) ++q.fringePixels, ++q.lines[c.group].fringePixels;
      else if (off <= kOffLine && u >= 0.5) ++q.inkPixels;
      if (c.refCoverage >= 0.5) ++q.referenceInkPixels;
    }
  for (size_t gi = 0; gi < groups.size(); ++gi) {
    LineQuality& l = q.lines[gi];
    const Group& g = groups[gi];
    // Named by its topmost opaque call.
    size_t named = g.layers.back();
    for (size_t li : g.layers)
      if (!layers[li].fill && layers[li].alpha >= layers[named].alpha) named = li;
    l.text = layers[named].text;
    // Calls are counted, not layers: an opaque call gives a cell and glyphs, and a wrapped one
    // several runs.
    std::vector<int> callsIn;
    for (size_t li : g.layers)
      if (std::find(callsIn.begin(), callsIn.end(), layers[li].call) == callsIn.end()) callsIn.push_back(layers[li].call);
    l.calls = static_cast<int>(callsIn.size());
    // In window pixels but not cut to the window, unlike the overall box below.
    l.boxX = g.box.x0 + ox, l.boxY = g.box.y0 + oy, l.boxWidth = g.box.x1 - g.box.x0 + 1, l.boxHeight = g.box.y1 - g.box.y0 + 1;
    l.coverageError = linePixels[gi] ? lineError[gi] / double(linePixels[gi]) : 0;
  }
  q.valid = pixels > 0;
  q.coverageError = pixels ? error / double(pixels) : 0;
  q.mode = ModeName(mode);
  q.boxX = std::max(0, united.x0 + ox), q.boxY = std::max(0, united.y0 + oy);
  q.boxWidth = std::min(w, united.x1 + ox + 1) - q.boxX, q.boxHeight = std::min(h, united.y1 + oy + 1) - q.boxY;

  // The pictures: the calls composed in order on the program's background, in both modes.
  auto picture = [&](const std::vector<Layer>& ls) {
    // Kept in doubles until all layers are blended, so repeated mixing does not add up rounding
    // errors.
    std::vector<Rgb> canvas(static_cast<size_t>(w) * h, bg);
    for (const Layer& l : ls) {
      const Coverage& cov = l.coverage;
      for (int y = 0; y < cov.height; ++y)
        for (int x = 0; x < cov.width; ++x) {
          const float v = cov.values[static_cast<size_t>(y) * cov.width + x];
          const int px = cov.x + x + ox, py = cov.y + y + oy;
          if (v <= 0 || px < 0 || py < 0 || px >= w || py >= h) continue;
          Rgb& c = canvas[static_cast<size_t>(py) * w + px];
          c = Mix(c, l.colour, v * l.alpha);
        }
    }
    Picture out(w, h, background);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.Set(x, y, Pack(canvas[static_cast<size_t>(y) * w + x]));
    return out;
  };
  q.reference = picture(layers);
  // The second mode is judged at the place found for the first, without a new search, so the two
  // errors differ through the rendering alone.
  const std::vector<Layer> second = rasterize(SecondOf(mode));
  q.secondMode = ModeName(SecondOf(mode));
  const std::vector<Cell> secondCells = compose(second);
  q.secondCoverageError = pixels ? errorAt(secondCells, ox, oy) / double(pixels) : 0;
  q.secondReference = picture(second);
  return q;
}

// Needs a result whose `background` and `textColour` are set, as the renderer-based MeasureText
// does. The distance from the line is dropped, so an off-line colour still gives its nearest
// position, between 0 and 1.
double CoverageAt(const TextQuality& quality, uint32_t pixel) {
  double along = 0, off = 0;
  Project(Split(pixel), Split(quality.background), Split(quality.textColour), &along, &off);
  return along;
}

// Expects the renderer to return one coverage value per window pixel, row by row. It is called
// twice: at the listed position to find colours and offset, then at the offset found, for the
// figures.
TextQuality MeasureText(const Picture& window, const ReferenceText& text, const ReferenceRenderer& render,
                        const std::string& source, const std::string& mode) {
  TextQuality q;
  q.source = source;
  q.mode = mode;
  const int w = window.Width(), h = window.Height();
  if (w == 0 || h == 0) return q.note = "no picture", q;
  if (!render) return q.note = "no reference", q;
  const std::vector<float> nominal = render(text, w, h, kClientX + text.x, kClientY + text.y);
  if (nominal.size() != static_cast<size_t>(w) * h) return q.note = "the reference has no ink", q;
  // Starts inside out, so the first inked pixel sets all four edges, and x1 stays -1 when there is
  // none.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (nominal[static_cast<size_t>(y) * w + x] > 0)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  if (x1 < 0) return q.note = "the reference has no ink", q;
  // Colours from the reference's box: the commonest is the background; the text colour is the
  // commonest of those far from it where the reference has ink.
  std::map<uint32_t, long> all, far;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) ++all[window.At(x, y)];
  const uint32_t background = Commonest(all);
  // Two conditions guard the text colour: the reference must be at least half covered there, and
  // the window's colour must stand well clear of the background.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (nominal[static_cast<size_t>(y) * w + x] >= 0.5f && L1(Split(window.At(x, y)), Split(background)) > 192)
        ++far[window.At(x, y)];
  if (far.empty()) return q.note = "no text colour stands out from the background", q;
  const uint32_t textColour = Commonest(far);
  q.background = background;
  q.textColour = textColour;
  const Rgb b = Split(background), t = Split(textColour);
  // Turns a window pixel into coverage by its place between the two colours: 0 at the background,
  // 1 at the text colour. `off` receives how far it strays from that line.
  auto programCoverage = [&](int x, int y, double* off) {
    double u = 0;
    Project(Split(window.At(x, y)), b, t, &u, off);
    return u;
  };

  // Best offset: the least coverage error over the searched area.
  double best = 1e300;
  for (int dy = -kSearch; dy <= kSearch; ++dy)
    for (int dx = -kSearch; dx <= kSearch; ++dx) {
      double sum = 0;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const int px = x + dx, py = y + dy;
          // Unlike errorAt above, pixels that fall outside the window add nothing to the sum.
          if (px < 0 || py < 0 || px >= w || py >= h) continue;
          double off = 0;
          sum += std::fabs(programCoverage(px, py, &off) - nominal[static_cast<size_t>(y) * w + x]);
        }
      if (sum < best) best = sum, q.offsetX = dx, q.offsetY = dy;
    }
  const std::vector<float> reference = render(text, w, h, kClientX + text.x + q.offsetX, kClientY + text.y + q.offsetY);
  if (reference.size() != static_cast<size_t>(w) * h) return q.note = "the reference has no ink", q;

  // The box: the placed reference's ink, two pixels around (halos and rims lie next to the ink).
  const int bx0 = std::max(0, x0 + q.offsetX - 2), by0 = std::max(0, y0 + q.offsetY - 2);
  const int bx1 = std::min(w - 1, x1 + q.offsetX + 2), by1 = std::min(h - 1, y1 + q.offsetY + 2);
  double error = 0;
  long pixels = 0;
  for (int y = by0; y <= by1; ++y)
    for (int x = bx0; x <= bx1; ++x) {
      double off = 0;
      const double c = programCoverage(x, y, &off);
      const float r = reference[static_cast<size_t>(y) * w + x];
      error += std::fabs(c - r);
      ++pixels;
      // Fringe pixels are kept out of the ink count but still add to the coverage error.
      if (off > kOffLine) ++q.fringePixels;
      else if (c >= 0.5) ++q.inkPixels;
      if (r >= 0.5f) ++q.referenceInkPixels;
    }
  q.valid = pixels > 0;
  q.coverageError = pixels ? error / double(pixels) : 0;
  q.boxX = bx0, q.boxY = by0, q.boxWidth = bx1 - bx0 + 1, q.boxHeight = by1 - by0 + 1;
  // Blends the two measured colours by the reference's coverage, so the picture shows the same
  // text without the program's own fringes.
  q.reference = Picture(w, h, background);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double r = reference[static_cast<size_t>(y) * w + x];
      if (r > 0) q.reference.Set(x, y, Pack(Mix(b, t, r)));
    }
  return q;
}

}  // namespace gallery
