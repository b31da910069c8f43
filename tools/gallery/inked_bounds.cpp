#include "tools/gallery/inked_bounds.h"

#include <algorithm>
#include <vector>

namespace gallery {

Box InkedBounds(const Picture& picture, Box area, int flat, int pad) {
  const int x0 = std::clamp(area.x, 0, picture.Width()), y0 = std::clamp(area.y, 0, picture.Height());
  const int x1 = std::clamp(area.x + area.width, x0, picture.Width());
  const int y1 = std::clamp(area.y + area.height, y0, picture.Height());
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return {};
  auto at = [&](int x, int y) { return picture.At(x0 + x, y0 + y); };

  // run[y][x]: how many pixels from x rightwards share the colour of (x, y).
  std::vector<int> run(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    int* row = &run[static_cast<size_t>(y) * w];
    row[w - 1] = 1;
    for (int x = w - 2; x >= 0; --x) row[x] = at(x, y) == at(x + 1, y) ? row[x + 1] + 1 : 1;
  }
  // cover: the flat squares found, as +1/-1 corners of a 2D difference array.
  std::vector<int> cover(static_cast<size_t>(w + 1) * (h + 1), 0);
  auto mark = [&](int x, int y, int d) { cover[static_cast<size_t>(y) * (w + 1) + x] += d; };
  for (int x = 0; x + flat <= w; ++x) {
    int same = 0;  // rows from y upwards whose run at x is long enough and of one colour
    for (int y = 0; y < h; ++y) {
      const bool longRun = run[static_cast<size_t>(y) * w + x] >= flat;
      same = longRun && (same == 0 || at(x, y) == at(x, y - 1)) ? same + 1 : (longRun ? 1 : 0);
      if (same >= flat) {
        const int top = y - flat + 1;
        mark(x, top, 1);
        mark(x + flat, top, -1);
        mark(x, y + 1, -1);
        mark(x + flat, y + 1, 1);
      }
    }
  }
  int left = w, top = h, right = -1, bottom = -1;
  std::vector<int> column(static_cast<size_t>(w + 1), 0);
  for (int y = 0; y < h; ++y) {
    int sum = 0;
    for (int x = 0; x < w; ++x) {
      column[x] += cover[static_cast<size_t>(y) * (w + 1) + x];
      sum += column[x];
      if (sum > 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  left = std::max(0, left - pad);
  top = std::max(0, top - pad);
  right = std::min(w - 1, right + pad);
  bottom = std::min(h - 1, bottom + pad);
  return {x0 + left, y0 + top, right - left + 1, bottom - top + 1};
}

}  // namespace gallery
