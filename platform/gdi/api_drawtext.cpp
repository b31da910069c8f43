// Exported: DrawTextW and DrawTextA (user32's, drawn with the DC's font, colours and background mode).
#include <windows.h>

#include "gdi/api_support.h"
#include "gdi/text_painter.h"
#include "runtime/allocation.h"
#include "runtime/counters.h"
#include "runtime/codepage.h"
#include "text/font_source.h"
#include "text/text_layout.h"

using namespace tw;
using namespace tw::gdi;

namespace {

// GDI's DrawText conventions (see text::LayoutConventions).
constexpr text::LayoutConventions kDrawTextConventions{
    .mnemonicPrefixes = true,
    .expandTabs = true,
    .externalLeading = true,
    .lineAfterFinalLineFeed = true,
    .splitLongWords = false,
    .trimUnbrokenLines = false,
    .verticalAlignNeedsSingleLine = true,
    .rightBeforeCenter = false,
    .calcRectAtText = false,
};

// Lays the text out once, then either reports the measured rectangle or draws the lines. A bad DC
// or null rectangle returns 0 before any layout is done.
int DrawBlock(HDC dcHandle, std::u16string_view source, LPRECT rect, UINT format, trace::Call& call) {
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return 0;
  if (!rect) {
    call.Out("null rectangle");
    return 0;
  }
  TextPainter painter(*dc);
  text::Font& font = painter.GetFont();
  const text::FontMetrics& m = painter.Metrics();
  // The layout asks the painter's own font for each advance, so lines are broken with the widths
  // they are drawn with. The lambda holds a reference to that font, so the painter has to outlive
  // the layout.
  const text::TextLayout layout(source, format, *rect,
                                {m.height, m.externalLeading, m.aveCharWidth,
                                 [&font](char32_t c) { return font.GlyphFor(c).advance; }},
                                kDrawTextConventions);
  // Measuring returns before the text counter and the DC's alignment are touched, so it draws
  // nothing and changes only the caller's rectangle.
  if (layout.Flags() & DT_CALCRECT) {
    *rect = layout.Measured();
    if (call.Writes()) call.Out("rect=" + trace::RectText(rect->left, rect->top, rect->right, rect->bottom));
    return layout.Height();  // measuring gives the block's height, wherever DT_VCENTER or DT_BOTTOM put it
  }
  if (call.Outermost()) ++counters::Current().textCalls;
  // DrawText places its lines by their top left corners, whatever the DC's text alignment.
  UINT savedAlign = dc->Current().textAlign;
  dc->Current().textAlign = TA_LEFT | TA_TOP;
  // Output is clipped to the rectangle unless DT_NOCLIP is among the layout's flags.
  const UINT options = (layout.Flags() & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  // Lines the layout does not show are skipped. One without advances of its own passes null, and
  // so supplies no spacing to the painter.
  for (const text::TextLayout::Line& line : layout.Lines())
    if (layout.Shows(line))
      painter.Output(line.x, line.y, options, rect, line.text, line.advances.empty() ? nullptr : line.advances.data());
  dc->Current().textAlign = savedAlign;
  return layout.DrawnHeight();
}

std::string RectArg(const RECT* r) {
  return r ? trace::RectText(r->left, r->top, r->right, r->bottom) : "NULL";
}

// The body behind DrawTextW and DrawTextA (whose text is decoded from the ANSI code page first).
int DrawTextBody(const char* name, HDC dc, const TextArg& text, LPRECT rect, UINT format) {
  trace::Call call(name);
  if (call.Writes())
    call.Arg(dc).Arg(text.null ? "NULL" : text.Traced()).Arg(int64_t{text.count}).Arg(RectArg(rect))
        .Arg(trace::Hex(format));
  // Null text is accepted with a count of 0 and treated as empty. Any other count, -1 included, is
  // refused.
  if (text.null && text.count != 0) {
    call.Out("null text");
    return call.Result(0);
  }
  return allocation::OrOutOfMemory(
      call, 0, [&] { return call.Result(DrawBlock(dc, text.text, rect, format, call)); });
}

}  // namespace

int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  // Null is tested first because the other two forms read the pointer. A negative count means the
  // text ends at its terminator.
  const std::u16string_view units =
      !text ? std::u16string_view() : count < 0 ? std::u16string_view(text) : std::u16string_view(text, count);
  return DrawTextBody("DrawTextW", dc, {!text, count, units}, rect, format);
}

int WINAPI DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  // This guard covers the conversion, which allocates before DrawTextBody sets up its own.
  return allocation::OrOutOfMemory("DrawTextA", 0, [&] {
    const std::u16string wide = text && count != 0 ? codepage::ToUtf16(text, count) : std::u16string();
    // The count stays in bytes, as the program gave it, while the layout uses the length of
    // `wide`. TextArg only views that string, so it must live until the call returns.
    return DrawTextBody("DrawTextA", dc, {!text, count, wide}, rect, format);
  });
}
