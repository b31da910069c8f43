/*
 * Paints window frames straight onto the screen's pixels and tells which part of a frame a point
 * falls in. Both jobs take their caption geometry from LayoutCaption, so the buttons that are
 * drawn and the buttons that react to the mouse stay in the same place. All coordinates are screen
 * coordinates. Painting goes from back to front: the band around the client area, the outer edge
 * lines, the caption, its title, then the buttons, with later fills covering earlier ones.
 */
#include "user/frame_painter.h"

#include <algorithm>

#include "text/font_source.h"
#include "display/screen.h"
#include "user/rect_math.h"

namespace tw::user {
namespace {

display::ScreenRect ToScreen(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

void Fill(const RECT& r, uint32_t color) { display::Screen::Instance().Fill(ToScreen(r), color); }

// Mixes each 8-bit channel on its own; adding 127 before the division rounds to nearest. For under
// 0, over 255 and alpha 128 that is (32640 + 127) / 255 = 128. Alpha 0 gives `under` and 255 gives
// `over`, with the top byte cleared.
uint32_t Blend(uint32_t under, uint32_t over, unsigned alpha) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    unsigned a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
    out |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
  }
  return out;
}

// Draws a title into `clip` starting at its left edge, vertically centred, with the caption font.
void DrawTitle(const std::u16string& title, const RECT& clip, uint32_t color) {
  if (title.empty() || Empty(clip)) return;
  text::FontRequest request;
  request.height = -12;
  request.weight = 700;
  request.face = u"System";
  std::shared_ptr<text::Font> font = text::FontSource::Instance().Realize(request);
  if (!font) return;
  const text::FontMetrics& m = font->Metrics();
  display::Screen& screen = display::Screen::Instance();
  // The pixel loops write through Row directly, so they must be limited to the screen as well as
  // to the clip.
  RECT box = Intersect(clip, RECT{0, 0, screen.Width(), screen.Height()});
  int cellTop = clip.top + (Height(clip) - m.height) / 2;
  int pen = clip.left;
  for (size_t i = 0; i < title.size() && pen < clip.right; ++i) {
    char32_t cp = title[i];
    // Joins a UTF-16 surrogate pair into one code point and skips its second half: D83D DE00
    // becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired half goes to the font as it is.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < title.size() && title[i + 1] >= 0xDC00 && title[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (title[i + 1] - 0xDC00);
      ++i;
    }
    const text::Glyph& g = font->GlyphFor(cp);
    for (int gy = 0; gy < g.height; ++gy) {
      int y = cellTop + g.top + gy;
      if (y < box.top || y >= box.bottom) continue;
      uint32_t* row = screen.Row(y);
      for (int gx = 0; gx < g.width; ++gx) {
        int x = pen + g.left + gx;
        if (x < box.left || x >= box.right) continue;
        unsigned alpha = g.coverage[size_t(gy) * g.width + gx];
        if (alpha) row[x] = Blend(row[x], color, alpha);
      }
    }
    pen += g.advance;
  }
  screen.Touch();
}

void DrawBox(const RECT& r, bool cross) {
  if (Empty(r)) return;
  Fill(r, kFrameColor);
  Fill({r.left, r.bottom - 1, r.right, r.bottom}, kFrameEdgeColor);
  Fill({r.right - 1, r.top, r.right, r.bottom}, kFrameEdgeColor);
  if (!cross) return;
  display::Screen& screen = display::Screen::Instance();
  // Leaves 4 pixels around the cross on the shorter side. In a box of 8 pixels or less the size
  // isn't positive, and the loop draws nothing.
  int size = std::min(Width(r), Height(r)) - 8;
  int x0 = r.left + (Width(r) - size) / 2, y0 = r.top + (Height(r) - size) / 2;
  for (int i = 0; i < size; ++i) {
    for (int x : {x0 + i, x0 + size - 1 - i}) {
      int y = y0 + i;
      if (x >= 0 && y >= 0 && x < screen.Width() && y < screen.Height()) screen.Row(y)[x] = 0;
    }
  }
  screen.Touch();
}

}  // namespace

CaptionLayout LayoutCaption(const Window& w) {
  CaptionLayout l;
  FrameInsets f = InsetsFor(w.style);
  // Without a caption the layout goes back unfilled, and PaintFrame stops at its empty caption.
  if (!f.caption) return l;
  const RECT& r = w.window;
  l.caption = {r.left + f.border, r.top + f.border, r.right - f.border, r.top + f.top - 1};
  int h = Height(l.caption) - 4;
  // Buttons are 4 pixels wider than high and are placed from the right. For a caption 22 high
  // ending at x = 500, h is 18 and bw 22: close spans 476 to 498, maximize 452 to 474, minimize
  // 430 to 452, and the text stops at 426.
  int bw = h + 4;
  int right = l.caption.right - 2;
  l.close = {right - bw, l.caption.top + 2, right, l.caption.top + 2 + h};
  l.maximize = Offset(l.close, -(bw + 2), 0);
  l.minimize = Offset(l.maximize, -bw, 0);
  l.text = {l.caption.left + 5, l.caption.top, l.minimize.left - 4, l.caption.bottom};
  return l;
}

LRESULT HitTest(const Window& w, int x, int y) {
  const RECT& r = w.window;
  if (!Inside(r, x, y)) return HTNOWHERE;
  if (Inside(w.client, x, y)) return HTCLIENT;
  CaptionLayout l = LayoutCaption(w);
  if (Inside(l.close, x, y)) return HTCLOSE;
  if (Inside(l.maximize, x, y)) return HTMAXBUTTON;
  if (Inside(l.minimize, x, y)) return HTMINBUTTON;
  FrameInsets f = InsetsFor(w.style);
  bool left = x < r.left + f.border, right = x >= r.right - f.border;
  bool top = y < r.top + f.border, bottom = y >= r.bottom - f.border;
  // Without WS_THICKFRAME the border can't be dragged to resize, so its sides and corners all
  // report HTBORDER.
  if (!(w.style & WS_THICKFRAME)) return (left || right || top || bottom) ? HTBORDER : HTCAPTION;
  // Corners are tested before sides, because a corner point also satisfies both side tests.
  if (top && left) return HTTOPLEFT;
  if (top && right) return HTTOPRIGHT;
  if (bottom && left) return HTBOTTOMLEFT;
  if (bottom && right) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return HTCAPTION;
}

void PaintFrame(const Window& w) {
  if (!w.visible) return;
  const RECT& r = w.window;
  // Only the bands outside the client area are filled, so the window's own content isn't
  // overdrawn.
  Subtract(r, w.client, [](const RECT& band) { Fill(band, kFrameColor); });
  Fill({r.left, r.top, r.right, r.top + 1}, kFrameEdgeColor);
  Fill({r.left, r.bottom - 1, r.right, r.bottom}, kFrameEdgeColor);
  Fill({r.left, r.top, r.left + 1, r.bottom}, kFrameEdgeColor);
  Fill({r.right - 1, r.top, r.right, r.bottom}, kFrameEdgeColor);
  CaptionLayout l = LayoutCaption(w);
  if (Empty(l.caption)) return;
  Fill(l.caption, w.captionActive ? kActiveCaptionColor : kInactiveCaptionColor);
  DrawTitle(w.title, l.text, w.captionActive ? 0x00FFFFFF : kFrameColor);
  DrawBox(l.minimize, false);
  Fill({l.minimize.left + 4, l.minimize.bottom - 6, l.minimize.right - 6, l.minimize.bottom - 4}, 0);
  DrawBox(l.maximize, false);
  RECT m = {l.maximize.left + 4, l.maximize.top + 3, l.maximize.right - 5, l.maximize.bottom - 4};
  Fill(m, 0);
  // Refilling the inside of the black rectangle leaves an outline 2 pixels thick at the top and 1
  // on the other sides, like a small window.
  Fill({m.left + 1, m.top + 2, m.right - 1, m.bottom - 1}, kFrameColor);
  DrawBox(l.close, true);
}

}  // namespace tw::user
