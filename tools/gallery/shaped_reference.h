// The reference for a user's text: each line put in visual order (ICU's bidirectional algorithm),
// cut into runs by the face that draws each character (the font's own face, or the fallback face
// the platform's font engine picks for it), each run shaped by HarfBuzz (joining, clusters,
// combining marks, kerning) and its glyphs rendered antialiased by FreeType at the font's em.
// Synthetic bold and italic are not applied: a face of that weight and style is used where the
// font engine finds one.
#pragma once

#include <string>
#include <vector>

#include "tools/gallery/quality.h"

namespace gallery {

// A shaped cluster: the characters HarfBuzz drew as one unit, and the box of its ink in the
// picture (empty clusters, such as spaces, are left out).
struct ShapedCluster {
  int line = 0;
  std::string text;  // UTF-8
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
};

// Coverage 0..1 over width x height with the first line's cell top-left at (x, y); the clusters'
// boxes when `clusters` is given.
std::vector<float> ShapedCoverage(const ReferenceText& listed, int width, int height, int x, int y,
                                  std::vector<ShapedCluster>* clusters = nullptr);

}  // namespace gallery
