// Exported: DrawTextW and DrawTextA (user32's, drawn with the DC's font, colours and background mode).
#include <windows.h>

#include "gdi/api_support.h"
#include "gdi/text_block.h"
#include "gdi/text_painter.h"
#include "runtime/counters.h"
#include "runtime/codepage.h"

using namespace tw;
using namespace tw::gdi;

namespace {

int DrawBlock(HDC dcHandle, const std::u16string& text, LPRECT rect, UINT format, trace::Call& call) {
  const UINT originalFormat = format;
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return 0;
  if (!rect) {
    call.Out("null rectangle");
    return 0;
  }
  if (format & DT_TABSTOP) format &= ~0xFF00u;  // bits 8 to 15 are the tab size, not flags
  TextPainter painter(*dc);
  TextBlock block(painter, text, *rect, originalFormat);
  const int height = text.empty() ? 0 : block.Height();
  if (format & DT_CALCRECT) {
    rect->right = rect->left + block.Width();
    rect->bottom = rect->top + height;
    if (call.Writes()) call.Out("rect=" + trace::RectText(rect->left, rect->top, rect->right, rect->bottom));
    return height;
  }
  if (call.Outermost()) ++counters::Current().textCalls;
  if (!text.empty()) {
    // DrawText places its lines by their top left corners, whatever the DC's text alignment.
    UINT savedAlign = dc->Current().textAlign;
    dc->Current().textAlign = TA_LEFT | TA_TOP;
    const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    for (const TextBlock::Line& line : block.Lines())
      painter.Output(line.x, line.y, options, rect, line.text,
                     line.advances.empty() ? nullptr : line.advances.data());
    dc->Current().textAlign = savedAlign;
  }
  // The height drawn; for a single line centred or at the bottom, the offset of its bottom from the top.
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) && !text.empty())
    return block.Top() + height - rect->top;
  return height;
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
