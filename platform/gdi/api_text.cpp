// Exported: logical fonts, text output and measurement, private font files.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "gdi/api_support.h"
#include "gdi/logical_font.h"
#include "gdi/text_painter.h"
#include "text/text_metrics.h"
#include "runtime/counters.h"
#include "runtime/codepage.h"
#include "runtime/faults.h"
#include "runtime/settings.h"

using namespace tw;
using namespace tw::gdi;

namespace {

// Every way of making a font asks the one "CreateFontW" fault, so a run can make fonts fail
// whichever entry point the program uses.
HFONT MakeFont(text::FontRequest request, trace::Call& call) {
  if (faults::ShouldFail("CreateFontW")) {
    call.Out("fault injected");
    return nullptr;
  }
  if (request.face.size() >= LF_FACESIZE) request.face.resize(LF_FACESIZE - 1);
  auto font = std::make_unique<LogicalFont>(std::move(request));
  return static_cast<HFONT>(HandleTable::Instance().Add(std::move(font), "HFONT", HandleTable::Ownership::Program));
}

text::FontRequest Request(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                    DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, std::u16string face) {
  text::FontRequest r;
  r.height = height;
  r.width = width;
  r.escapement = escapement;
  r.orientation = orientation;
  r.weight = weight;
  r.italic = italic != 0;
  r.underline = underline != 0;
  r.strikeOut = strikeOut != 0;
  r.charSet = static_cast<int>(charSet & 0xFF);
  r.outPrecision = static_cast<int>(outPrecision & 0xFF);
  r.clipPrecision = static_cast<int>(clipPrecision & 0xFF);
  r.quality = static_cast<int>(quality & 0xFF);
  r.pitchAndFamily = static_cast<int>(pitchAndFamily & 0xFF);
  r.face = std::move(face);
  return r;
}

void FontArgs(trace::Call& call, int height, int width, int escapement, int orientation, int weight,
              DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
              DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily) {
  call.Arg(int64_t{height}).Arg(int64_t{width}).Arg(int64_t{escapement}).Arg(int64_t{orientation})
      .Arg(int64_t{weight}).Arg(int64_t{italic}).Arg(int64_t{underline}).Arg(int64_t{strikeOut})
      .Arg(int64_t{charSet}).Arg(int64_t{outPrecision}).Arg(int64_t{clipPrecision}).Arg(int64_t{quality})
      .Arg(trace::Hex(pitchAndFamily));
}

std::u16string WideText(LPCWSTR text, int count) {
  if (!text || count <= 0) return {};
  return std::u16string(text, static_cast<size_t>(count));
}

std::u16string AnsiText(LPCSTR text, int count) {
  if (!text || count <= 0) return {};
  return codepage::ToUtf16(text, count);
}

std::string SizeOut(const SIZE& s) {
  return "size=(" + std::to_string(s.cx) + ", " + std::to_string(s.cy) + ")";
}

BOOL Extent(HDC dcHandle, const std::u16string& text, int count, LPSIZE size, trace::Call& call) {
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return FALSE;
  if (!size || count < 0) {
    call.Out(size ? "negative count" : "null size");
    return FALSE;
  }
  TextPainter painter(*dc);
  size->cx = painter.Width(text);
  size->cy = painter.Metrics().height;
  if (call.Writes()) call.Out(SizeOut(*size));
  return TRUE;
}

BOOL Output(HDC dcHandle, int x, int y, UINT options, const RECT* rect, const std::u16string& text,
            const INT* dx, trace::Call& call) {
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return FALSE;
  if (options & ETO_GLYPH_INDEX) {
    call.Out("glyph indices are not supported");
    return FALSE;
  }
  TextPainter painter(*dc);
  painter.Output(x, y, options, rect, text, dx);
  if (call.Outermost()) ++counters::Current().textCalls;
  return TRUE;
}

std::string RectArg(const RECT* r) {
  return r ? trace::RectText(r->left, r->top, r->right, r->bottom) : "NULL";
}

std::string PrivateFontPath(const std::string& name) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(name, error);  // relative to the working directory
  return error ? name : path.lexically_normal().string();
}

}  // namespace

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                         DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  trace::Call call("CreateFontW");
  FontArgs(call, height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
           outPrecision, clipPrecision, quality, pitchAndFamily);
  call.Arg(trace::Wide(face));
  return call.Result(MakeFont(Request(height, width, escapement, orientation, weight, italic, underline,
                                      strikeOut, charSet, outPrecision, clipPrecision, quality,
                                      pitchAndFamily, face ? std::u16string(face) : std::u16string()),
                              call));
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                         DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  trace::Call call("CreateFontA");
  FontArgs(call, height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
           outPrecision, clipPrecision, quality, pitchAndFamily);
  call.Arg(trace::Ansi(face));
  return call.Result(MakeFont(Request(height, width, escapement, orientation, weight, italic, underline,
                                      strikeOut, charSet, outPrecision, clipPrecision, quality,
                                      pitchAndFamily, face ? codepage::ToUtf16(face, -1) : std::u16string()),
                              call));
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font) {
  trace::Call call("CreateFontIndirectW");
  if (!font) {
    call.Arg("NULL").Out("null LOGFONTW");
    return call.Result(static_cast<HFONT>(nullptr));
  }
  text::FontRequest r = LogicalFont::FromLogFont(*font);
  call.Arg(int64_t{r.height}).Arg(int64_t{r.weight}).Arg(int64_t{r.quality}).Arg(trace::Wide(r.face.c_str()));
  return call.Result(MakeFont(std::move(r), call));
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font) {
  trace::Call call("CreateFontIndirectA");
  if (!font) {
    call.Arg("NULL").Out("null LOGFONTA");
    return call.Result(static_cast<HFONT>(nullptr));
  }
  LOGFONTW wide{};
  std::copy_n(reinterpret_cast<const BYTE*>(font), offsetof(LOGFONTA, lfFaceName), reinterpret_cast<BYTE*>(&wide));
  size_t n = 0;
  while (n < LF_FACESIZE && font->lfFaceName[n]) ++n;
  std::u16string face = codepage::ToUtf16(font->lfFaceName, static_cast<int>(n));
  text::FontRequest r = LogicalFont::FromLogFont(wide);
  r.face = face;
  call.Arg(int64_t{r.height}).Arg(int64_t{r.weight}).Arg(int64_t{r.quality}).Arg(trace::Wide(r.face.c_str()));
  return call.Result(MakeFont(std::move(r), call));
}

BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  trace::Call call("TextOutW");
  call.Arg(dc).Arg(int64_t{x}).Arg(int64_t{y}).Arg(text && count > 0 ? trace::Wide(text, count) : "\"\"")
      .Arg(int64_t{count});
  if (count < 0 || (count > 0 && !text)) {
    call.Out("invalid text");
    return call.Result(FALSE);
  }
  return call.Result(Output(dc, x, y, 0, nullptr, WideText(text, count), nullptr, call));
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  trace::Call call("TextOutA");
  call.Arg(dc).Arg(int64_t{x}).Arg(int64_t{y}).Arg(text && count > 0 ? trace::Ansi(text, count) : "\"\"")
      .Arg(int64_t{count});
  if (count < 0 || (count > 0 && !text)) {
    call.Out("invalid text");
    return call.Result(FALSE);
  }
  return call.Result(Output(dc, x, y, 0, nullptr, AnsiText(text, count), nullptr, call));
}

BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                        const INT* dx) {
  trace::Call call("ExtTextOutW");
  int n = static_cast<int>(count);
  call.Arg(dc).Arg(int64_t{x}).Arg(int64_t{y}).Arg(trace::Hex(options)).Arg(RectArg(rect))
      .Arg(text && n > 0 ? trace::Wide(text, n) : "\"\"").Arg(int64_t{count}).Arg(dx ? "dx" : "NULL");
  if (n < 0 || (n > 0 && !text)) {
    call.Out("invalid text");
    return call.Result(FALSE);
  }
  return call.Result(Output(dc, x, y, options, rect, WideText(text, n), dx, call));
}

BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                        const INT* dx) {
  trace::Call call("ExtTextOutA");
  int n = static_cast<int>(count);
  call.Arg(dc).Arg(int64_t{x}).Arg(int64_t{y}).Arg(trace::Hex(options)).Arg(RectArg(rect))
      .Arg(text && n > 0 ? trace::Ansi(text, n) : "\"\"").Arg(int64_t{count}).Arg(dx ? "dx" : "NULL");
  if (n < 0 || (n > 0 && !text)) {
    call.Out("invalid text");
    return call.Result(FALSE);
  }
  std::u16string wide = AnsiText(text, n);
  // The spacing array has one entry per byte; a double-byte character takes its first byte's entry
  // and the second's too (the advances of both bytes add up).
  std::vector<INT> units;
  if (dx) {
    for (int i = 0, unit = 0; i < n && unit < static_cast<int>(wide.size()); ++unit) {
      int bytes = static_cast<int>(codepage::FromUtf16(std::u16string_view(&wide[unit], 1)).size());
      int sum = 0;
      for (int b = 0; b < bytes && i < n; ++b) sum += dx[i++];
      units.push_back(sum);
    }
    units.resize(wide.size(), 0);
  }
  return call.Result(Output(dc, x, y, options, rect, wide, dx ? units.data() : nullptr, call));
}

BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
  trace::Call call("GetTextExtentPoint32W");
  call.Arg(dc).Arg(text && count > 0 ? trace::Wide(text, count) : "\"\"").Arg(int64_t{count});
  if (count > 0 && !text) {
    call.Out("null text");
    return call.Result(FALSE);
  }
  return call.Result(Extent(dc, WideText(text, count), count, size, call));
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
  trace::Call call("GetTextExtentPoint32A");
  call.Arg(dc).Arg(text && count > 0 ? trace::Ansi(text, count) : "\"\"").Arg(int64_t{count});
  if (count > 0 && !text) {
    call.Out("null text");
    return call.Result(FALSE);
  }
  return call.Result(Extent(dc, AnsiText(text, count), count, size, call));
}

BOOL WINAPI GetCharABCWidthsW(HDC dcHandle, UINT first, UINT last, LPABC widths) {
  trace::Call call("GetCharABCWidthsW");
  call.Arg(dcHandle).Arg(int64_t{first}).Arg(int64_t{last});
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(FALSE);
  if (!widths || last < first || last > 0x10FFFF) {
    call.Out(widths ? "invalid range" : "null buffer");
    return call.Result(FALSE);
  }
  text::Font& font = dc->Current().font->Realized();
  for (UINT c = first; c <= last; ++c) {
    const text::Glyph& g = font.GlyphFor(static_cast<char32_t>(c));
    widths[c - first] = ABC{g.abcA, g.abcB, g.abcC};
  }
  if (call.Writes() && first == last)
    call.Out("abc=(" + std::to_string(widths[0].abcA) + ", " + std::to_string(widths[0].abcB) + ", " +
             std::to_string(widths[0].abcC) + ")");
  return call.Result(TRUE);
}

namespace {

std::string MetricsOut(const text::FontMetrics& m) {
  return "height=" + std::to_string(m.height) + " ascent=" + std::to_string(m.ascent) +
         " descent=" + std::to_string(m.descent) + " external=" + std::to_string(m.externalLeading);
}

}  // namespace

BOOL WINAPI GetTextMetricsW(HDC dcHandle, LPTEXTMETRICW metrics) {
  trace::Call call("GetTextMetricsW");
  call.Arg(dcHandle);
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(FALSE);
  if (!metrics) {
    call.Out("null buffer");
    return call.Result(FALSE);
  }
  const text::FontMetrics& m = dc->Current().font->Realized().Metrics();
  text::FillTextMetrics(m, metrics);
  if (call.Writes()) call.Out(MetricsOut(m));
  return call.Result(TRUE);
}

BOOL WINAPI GetTextMetricsA(HDC dcHandle, LPTEXTMETRICA metrics) {
  trace::Call call("GetTextMetricsA");
  call.Arg(dcHandle);
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(FALSE);
  if (!metrics) {
    call.Out("null buffer");
    return call.Result(FALSE);
  }
  const text::FontMetrics& m = dc->Current().font->Realized().Metrics();
  text::FillTextMetrics(m, metrics);
  if (call.Writes()) call.Out(MetricsOut(m));
  return call.Result(TRUE);
}

int WINAPI GetTextFaceW(HDC dcHandle, int count, LPWSTR face) {
  trace::Call call("GetTextFaceW");
  call.Arg(dcHandle).Arg(int64_t{count});
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(0);
  const std::u16string& name = dc->Current().font->Realized().FaceName();
  if (!face) return call.Result(static_cast<int>(name.size()) + 1);  // the size needed, terminator included
  if (count <= 0) return call.Result(0);
  size_t n = std::min(name.size(), static_cast<size_t>(count - 1));
  std::copy_n(name.begin(), n, face);
  face[n] = 0;
  if (call.Writes()) call.Out("face=" + trace::Wide(face));
  return call.Result(static_cast<int>(n) + 1);  // the characters copied, terminator included
}

int WINAPI AddFontResourceA(LPCSTR fileName) {
  trace::Call call("AddFontResourceA");
  call.Arg(trace::Ansi(fileName));
  if (!fileName || !*fileName) return call.Result(0);
  std::string name = codepage::Utf16ToUtf8(codepage::ToUtf16(fileName, -1));
  return call.Result(text::FontSource::Instance().AddPrivateFont(PrivateFontPath(name)));
}

int WINAPI AddFontResourceW(LPCWSTR fileName) {
  trace::Call call("AddFontResourceW");
  call.Arg(trace::Wide(fileName));
  if (!fileName || !*fileName) return call.Result(0);
  return call.Result(text::FontSource::Instance().AddPrivateFont(PrivateFontPath(codepage::Utf16ToUtf8(fileName))));
}

BOOL WINAPI RemoveFontResourceA(LPCSTR fileName) {
  trace::Call call("RemoveFontResourceA");
  call.Arg(trace::Ansi(fileName));
  if (!fileName || !*fileName) return call.Result(FALSE);
  std::string name = codepage::Utf16ToUtf8(codepage::ToUtf16(fileName, -1));
  return call.Result(text::FontSource::Instance().RemovePrivateFont(PrivateFontPath(name)) ? TRUE : FALSE);
}

BOOL WINAPI RemoveFontResourceW(LPCWSTR fileName) {
  trace::Call call("RemoveFontResourceW");
  call.Arg(trace::Wide(fileName));
  if (!fileName || !*fileName) return call.Result(FALSE);
  return call.Result(
      text::FontSource::Instance().RemovePrivateFont(PrivateFontPath(codepage::Utf16ToUtf8(fileName))) ? TRUE : FALSE);
}
