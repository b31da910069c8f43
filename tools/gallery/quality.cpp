#include "tools/gallery/quality.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "runtime/codepage.h"
#include "text/font_source.h"
#include "text/utf.h"

namespace gallery {
namespace {

// Window picture pixels = client pixels + (8, 31).
constexpr int kClientX = 8, kClientY = 31;
constexpr int kSearch = 6;  // pixels either way from the nominal place

// Reference coverage 0..1 over the window's size, with the text's cell top-left at (x, y).
std::vector<float> Render(const TextSpec& spec, int width, int height, int x, int y) {
  std::vector<float> coverage(static_cast<size_t>(width) * height, 0.f);
  tw::text::FontRequest request;
  request.height = spec.height;
  request.weight = spec.weight;
  request.italic = spec.italic;
  request.quality = spec.quality;
  request.face = spec.face;
  // The face the program's own request maps to, rendered antialiased.
  std::shared_ptr<tw::text::Font> asked = tw::text::FontSource::Instance().Realize(request);
  if (asked) request.face = asked->FaceName();
  request.quality = 4;  // ANTIALIASED_QUALITY
  std::shared_ptr<tw::text::Font> font = tw::text::FontSource::Instance().Realize(request);
  if (!font) return coverage;
  const int lineStep = font->Metrics().height + spec.lineGap;
  for (size_t row = 0; row < spec.lines.size(); ++row) {
    const std::u16string text = tw::codepage::Utf8ToUtf16(spec.lines[row]);
    int pen = x;
    const int top = y + static_cast<int>(row) * lineStep;
    for (size_t i = 0; i < text.size();) {
      const tw::text::Glyph& g = font->GlyphFor(tw::text::NextCodePoint(text, i));
      for (int gy = 0; gy < g.height; ++gy) {
        for (int gx = 0; gx < g.width; ++gx) {
          const int px = pen + g.left + gx, py = top + g.top + gy;
          if (px < 0 || py < 0 || px >= width || py >= height) continue;
          float& c = coverage[static_cast<size_t>(py) * width + px];
          c = std::min(1.f, c + g.coverage[static_cast<size_t>(gy) * g.width + gx] / 255.f);
        }
      }
      pen += g.advance + spec.glyphGap;
    }
  }
  return coverage;
}

struct Rgb {
  double r, g, b;
};
Rgb Split(uint32_t p) { return {double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF)}; }

// Position of p between background b and text t (0 to 1), and its distance from that line.
void Project(uint32_t pixel, const Rgb& b, const Rgb& t, double* along, double* off) {
  const Rgb p = Split(pixel);
  const double dr = t.r - b.r, dg = t.g - b.g, db = t.b - b.b;
  const double len2 = dr * dr + dg * dg + db * db;
  double u = len2 > 0 ? ((p.r - b.r) * dr + (p.g - b.g) * dg + (p.b - b.b) * db) / len2 : 0;
  u = std::clamp(u, 0.0, 1.0);
  const double er = p.r - (b.r + u * dr), eg = p.g - (b.g + u * dg), eb = p.b - (b.b + u * db);
  *along = u;
  *off = std::sqrt(er * er + eg * eg + eb * eb);
}

uint32_t Commonest(const std::map<uint32_t, long>& counts) {
  uint32_t best = 0;
  long most = -1;
  for (const auto& [colour, n] : counts)
    if (n > most) most = n, best = colour;
  return best;
}

int Distance(uint32_t a, uint32_t b) {
  const Rgb x = Split(a), y = Split(b);
  return int(std::fabs(x.r - y.r) + std::fabs(x.g - y.g) + std::fabs(x.b - y.b));
}

constexpr double kOffLine = 48;  // RGB distance from the background-text line that makes a fringe

}  // namespace


double CoverageAt(const TextQuality& quality, uint32_t pixel) {
  double along = 0, off = 0;
  Project(pixel, Split(quality.background), Split(quality.textColour), &along, &off);
  return along;
}

TextQuality MeasureText(const Picture& window, const TextSpec& spec, const ReferenceRenderer& renderer) {
  const ReferenceRenderer render = renderer ? renderer : ReferenceRenderer(Render);
  TextQuality q;
  const int w = window.Width(), h = window.Height();
  if (w == 0 || h == 0) {
    q.note = "no picture";
    return q;
  }
  const std::vector<float> nominal = render(spec, w, h, kClientX + spec.x, kClientY + spec.y);
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (nominal[static_cast<size_t>(y) * w + x] > 0) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) {
    q.note = "the reference has no ink";
    return q;
  }
  // Colours from the reference's box: the commonest is the background; the text colour is the
  // commonest of those far from it where the reference has ink.
  std::map<uint32_t, long> all, far;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) ++all[window.At(x, y)];
  const uint32_t background = Commonest(all);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (nominal[static_cast<size_t>(y) * w + x] >= 0.5f && Distance(window.At(x, y), background) > 192)
        ++far[window.At(x, y)];
  if (far.empty()) {
    q.note = "no text colour stands out from the background";
    return q;
  }
  const uint32_t textColour = Commonest(far);
  q.background = background;
  q.textColour = textColour;
  const Rgb b = Split(background), t = Split(textColour);
  auto programCoverage = [&](int x, int y, double* off) {
    double u = 0;
    Project(window.At(x, y), b, t, &u, off);
    return u;
  };

  // Best offset: the least coverage error over the searched area.
  double best = 1e300;
  for (int dy = -kSearch; dy <= kSearch; ++dy) {
    for (int dx = -kSearch; dx <= kSearch; ++dx) {
      double sum = 0;
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          const int px = x + dx, py = y + dy;
          if (px < 0 || py < 0 || px >= w || py >= h) continue;
          double off = 0;
          sum += std::fabs(programCoverage(px, py, &off) - nominal[static_cast<size_t>(y) * w + x]);
        }
      }
      if (sum < best) best = sum, q.offsetX = dx, q.offsetY = dy;
    }
  }
  const std::vector<float> reference = render(spec, w, h, kClientX + spec.x + q.offsetX, kClientY + spec.y + q.offsetY);

  // The box: the placed reference's ink, two pixels around (halos and rims lie next to the ink).
  int bx0 = std::max(0, x0 + q.offsetX - 2), by0 = std::max(0, y0 + q.offsetY - 2);
  int bx1 = std::min(w - 1, x1 + q.offsetX + 2), by1 = std::min(h - 1, y1 + q.offsetY + 2);
  double error = 0;
  long pixels = 0;
  for (int y = by0; y <= by1; ++y) {
    for (int x = bx0; x <= bx1; ++x) {
      double off = 0;
      const double c = programCoverage(x, y, &off);
      const float r = reference[static_cast<size_t>(y) * w + x];
      error += std::fabs(c - r);
      ++pixels;
      if (off > kOffLine) ++q.fringePixels;
      else if (c >= 0.5) ++q.inkPixels;
      if (r >= 0.5f) ++q.referenceInkPixels;
    }
  }
  q.valid = pixels > 0;
  q.coverageError = pixels ? error / double(pixels) : 0;
  q.boxX = bx0, q.boxY = by0, q.boxWidth = bx1 - bx0 + 1, q.boxHeight = by1 - by0 + 1;
  q.reference = Picture(w, h, background);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double r = reference[static_cast<size_t>(y) * w + x];
      if (r <= 0) continue;
      auto mix = [&](double bc, double tc) { return uint32_t(std::lround(bc + r * (tc - bc))); };
      q.reference.Set(x, y, mix(b.r, t.r) << 16 | mix(b.g, t.g) << 8 | mix(b.b, t.b));
    }
  return q;
}

}  // namespace gallery
