// Exported: DrawTextW and DrawTextA (user32's, drawn with the DC's font, colours and background mode).
#include <windows.h>

#include "gdi/api_support.h"
#include "gdi/text_painter.h"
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

int DrawBlock(HDC dcHandle, const std::u16string& source, LPRECT rect, UINT format, trace::Call& call) {
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return 0;
  if (!rect) {
    call.Out("null rectangle");
    return 0;
  }
  TextPainter painter(*dc);
  text::Font& font = painter.GetFont();
  const text::FontMetrics& m = painter.Metrics();
  const text::TextLayout layout(source, format, *rect,
                                {m.height, m.externalLeading, m.aveCharWidth,
                                 [&font](char32_t c) { return font.GlyphFor(c).advance; }},
                                kDrawTextConventions);
  if (layout.Flags() & DT_CALCRECT) {
    *rect = layout.Measured();
    if (call.Writes()) call.Out("rect=" + trace::RectText(rect->left, rect->top, rect->right, rect->bottom));
    return layout.Height();  // measuring gives the block's height, wherever DT_VCENTER or DT_BOTTOM put it
  }
  // DrawText places its lines by their top left corners, whatever the DC's text alignment.
  UINT savedAlign = dc->Current().textAlign;
  dc->Current().textAlign = TA_LEFT | TA_TOP;
  const UINT options = (layout.Flags() & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (const text::TextLayout::Line& line : layout.Lines())
    if (layout.Shows(line))
      painter.Output(line.x, line.y, options, rect, line.text, line.advances.empty() ? nullptr : line.advances.data());
  dc->Current().textAlign = savedAlign;
  return layout.DrawnHeight();
}

std::string RectArg(const RECT* r) {
  return r ? trace::RectText(r->left, r->top, r->right, r->bottom) : "NULL";
}

}  // namespace

int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  trace::Call call("DrawTextW");
  call.Arg(dc).Arg(text ? trace::Wide(text, count) : "NULL").Arg(int64_t{count}).Arg(RectArg(rect))
      .Arg(trace::Hex(format));
  if (!text && count != 0) {
    call.Out("null text");
    return call.Result(0);
  }
  std::u16string s = !text ? std::u16string() : count < 0 ? std::u16string(text) : std::u16string(text, count);
  return call.Result(DrawBlock(dc, s, rect, format, call));
}

int WINAPI DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  trace::Call call("DrawTextA");
  call.Arg(dc).Arg(text ? trace::Ansi(text, count) : "NULL").Arg(int64_t{count}).Arg(RectArg(rect))
      .Arg(trace::Hex(format));
  if (!text && count != 0) {
    call.Out("null text");
    return call.Result(0);
  }
  std::u16string s = text && count != 0 ? codepage::ToUtf16(text, count) : std::u16string();
  return call.Result(DrawBlock(dc, s, rect, format, call));
}
