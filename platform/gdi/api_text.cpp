// Exported: logical fonts, text output and measurement, private font files.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "gdi/api_support.h"
#include "gdi/logical_font.h"
#include "gdi/text_painter.h"
#include "text/text_metrics.h"
#include "runtime/allocation.h"
#include "runtime/counters.h"
#include "runtime/codepage.h"
#include "runtime/faults.h"
#include "runtime/settings.h"

using namespace tw;
using namespace tw::gdi;

namespace {

// `entry` is the exported function's name, which is also its fault's name.
HFONT MakeFont(text::FontRequest request, const char* entry) {
  // Tested first, so a forced failure makes no font and returns the same null handle as a real
  // one.
  if (faults::ShouldFail(entry)) return nullptr;
  // Keeps the name short enough for the face field of a LOGFONT with its terminator. LF_FACESIZE
  // is 32, so a name of 40 units is cut to 31.
  if (request.face.size() >= LF_FACESIZE) request.face.resize(LF_FACESIZE - 1);
  auto font = std::make_unique<LogicalFont>(std::move(request));
  return static_cast<HFONT>(HandleTable::Instance().Add(std::move(font), "HFONT", HandleTable::Ownership::Program));
}

// Gathers CreateFont's loose arguments into the request that LogicalFont is made from, bringing
// each to the range the request keeps.
text::FontRequest Request(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                    DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, std::u16string face) {
  text::FontRequest r;
  r.height = height;
  r.width = width;
  r.escapement = escapement;
  r.orientation = orientation;
  r.weight = weight;
  // Any nonzero value switches the attribute on, so 2 counts the same as 1.
  r.italic = italic != 0;
  r.underline = underline != 0;
  r.strikeOut = strikeOut != 0;
  // This and the four fields below are single bytes in a LOGFONT, so only the low eight bits are
  // kept: 0x1CC becomes 0xCC.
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

std::string SizeOut(const SIZE& s) {
  return "size=(" + std::to_string(s.cx) + ", " + std::to_string(s.cy) + ")";
}

BOOL Extent(HDC dcHandle, std::u16string_view text, int count, LPSIZE size, trace::Call& call) {
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return FALSE;
  // The caller's structure is written only after these checks, so it keeps its old contents when
  // the call fails.
  if (!size || count < 0) {
    call.Out(size ? "negative count" : "null size");
    return FALSE;
  }
  TextPainter painter(*dc);
  // The width is measured over the text view; `count` served only for the sign test. The height is
  // the font's, so empty text still has one.
  size->cx = painter.Width(text);
  size->cy = painter.Metrics().height;
  if (call.Writes()) call.Out(SizeOut(*size));
  return TRUE;
}

BOOL Output(HDC dcHandle, int x, int y, UINT options, const RECT* rect, std::u16string_view text,
            const INT* dx, trace::Call& call) {
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return FALSE;
  // With this option the units would be glyph numbers, and the painter would draw them as
  // characters.
  if (options & ETO_GLYPH_INDEX) {
    call.Out("glyph indices are not supported");
    return FALSE;
  }
  TextPainter painter(*dc);
  painter.Output(x, y, options, rect, text, dx);
  // Counted after the painter returns, and only for the outermost traced call.
  if (call.Outermost()) ++counters::Current().textCalls;
  return TRUE;
}

std::string RectArg(const RECT* r) {
  return r ? trace::RectText(r->left, r->top, r->right, r->bottom) : "NULL";
}

// Turns a file name into the form under which a private font is added and removed. Both sides must
// use it, so that "fonts/../a.ttf" and "a.ttf" name the same font. The clean-up works on the text
// alone and does not follow links.
std::string PrivateFontPath(const std::string& name) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(name, error);  // relative to the working directory
  // If the working directory cannot be resolved, the name is used as it was given.
  return error ? name : path.lexically_normal().string();
}


// The bodies behind the W and A entry points: an A form decodes its text from the ANSI code page and
// calls the body with its own trace name.

HFONT CreateFontBody(const char* name, int height, int width, int escapement, int orientation, int weight,
                     DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                     DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char16_t* face) {
  trace::Call call(name);
  if (call.Writes()) {
    FontArgs(call, height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
             outPrecision, clipPrecision, quality, pitchAndFamily);
    call.Arg(trace::Wide(face));
  }
  // Building the request copies the face name and the font is allocated, so both happen under the
  // guard, which gives a null handle when memory runs out.
  return allocation::OrOutOfMemory(call, static_cast<HFONT>(nullptr), [&] {
    // A null face becomes an empty name in the request, while the trace above was given the
    // pointer itself.
    return call.Result(MakeFont(Request(height, width, escapement, orientation, weight, italic, underline,
                                        strikeOut, charSet, outPrecision, clipPrecision, quality,
                                        pitchAndFamily, face ? std::u16string(face) : std::u16string()),
                                name));
  });
}

HFONT CreateFontIndirectBody(const char* name, const LOGFONTW* font, const char* nullOut) {
  trace::Call call(name);
  // Handled before the structure is read. The note differs between the W and A forms, so the
  // caller supplies it.
  if (!font) {
    call.Arg("NULL").Out(nullOut);
    return call.Result(static_cast<HFONT>(nullptr));
  }
  return allocation::OrOutOfMemory(call, static_cast<HFONT>(nullptr), [&] {
    // The arguments are traced from the converted request, which is why tracing waits until inside
    // the guard.
    text::FontRequest r = LogicalFont::FromLogFont(*font);
    call.Arg(int64_t{r.height}).Arg(int64_t{r.weight}).Arg(int64_t{r.quality}).Arg(trace::Wide(r.face.c_str()));
    return call.Result(MakeFont(std::move(r), name));
  });
}

BOOL TextOutBody(const char* name, HDC dc, int x, int y, const TextArg& text) {
  trace::Call call(name);
  if (call.Writes())
    call.Arg(dc).Arg(int64_t{x}).Arg(int64_t{y}).Arg(text.Traced())
        .Arg(int64_t{text.count});
  // Null text is accepted when the count is 0. The arguments are traced before this test, so a
  // refused call still shows what it was given.
  if (text.count < 0 || (text.count > 0 && text.null)) {
    call.Out("invalid text");
    return call.Result(FALSE);
  }
  // Plain text output is the extended form with no options, no rectangle and no spacing.
  return allocation::OrOutOfMemory(
      call, FALSE, [&] { return call.Result(Output(dc, x, y, 0, nullptr, text.text, nullptr, call)); });
}

// `dx` has one entry per UTF-16 code unit (null when the program passed none).
BOOL ExtTextOutBody(const char* name, HDC dc, int x, int y, UINT options, const RECT* rect, const TextArg& text,
                    bool dxGiven, const INT* dx) {
  trace::Call call(name);
  if (call.Writes())
    call.Arg(dc).Arg(int64_t{x}).Arg(int64_t{y}).Arg(trace::Hex(options)).Arg(RectArg(rect))
        .Arg(text.Traced()).Arg(int64_t{static_cast<UINT>(text.count)})
        .Arg(dxGiven ? "dx" : "NULL");
  // The count arrived as an unsigned number and was converted to int, so 0xFFFFFFFF is seen here
  // as -1 and refused.
  if (text.count < 0 || (text.count > 0 && text.null)) {
    call.Out("invalid text");
    return call.Result(FALSE);
  }
  return allocation::OrOutOfMemory(
      call, FALSE, [&] { return call.Result(Output(dc, x, y, options, rect, text.text, dx, call)); });
}

BOOL ExtentBody(const char* name, HDC dc, const TextArg& text, LPSIZE size) {
  trace::Call call(name);
  if (call.Writes()) call.Arg(dc).Arg(text.Traced()).Arg(int64_t{text.count});
  // A negative count is not caught here but passes on to Extent, which notes it after looking up
  // the DC.
  if (text.count > 0 && text.null) {
    call.Out("null text");
    return call.Result(FALSE);
  }
  return allocation::OrOutOfMemory(
      call, FALSE, [&] { return call.Result(Extent(dc, text.text, text.count, size, call)); });
}

// `fileName` is null or UTF-8.
int AddFontResourceBody(const char* name, const std::string& traced, const std::string* fileName) {
  trace::Call call(name);
  call.Arg(traced);
  // The forced failure is tested first, so it is consulted even for a null name. `traced` is the
  // name as the program gave it, `fileName` the form used for the look-up.
  if (faults::ShouldFail(name) || !fileName || fileName->empty()) return call.Result(0);
  return allocation::OrOutOfMemory(
      call, 0, [&] { return call.Result(text::FontSource::Instance().AddPrivateFont(PrivateFontPath(*fileName))); });
}

BOOL RemoveFontResourceBody(const char* name, const std::string& traced, const std::string* fileName) {
  trace::Call call(name);
  call.Arg(traced);
  if (!fileName || fileName->empty()) return call.Result(FALSE);
  return allocation::OrOutOfMemory(call, FALSE, [&] {
    // The path goes through the same function as when the font was added; a different spelling
    // would not find it.
    return call.Result(text::FontSource::Instance().RemovePrivateFont(PrivateFontPath(*fileName)) ? TRUE : FALSE);
  });
}

// An empty optional stands for a null pointer, which keeps it apart from an empty name. The ANSI
// text reaches UTF-8 by way of UTF-16, and -1 reads up to the terminator.
std::optional<std::string> Utf8FileName(LPCSTR fileName) {
  if (!fileName) return std::nullopt;
  return codepage::Utf16ToUtf8(codepage::ToUtf16(fileName, -1));
}

std::optional<std::string> Utf8FileName(LPCWSTR fileName) {
  if (!fileName) return std::nullopt;
  return codepage::Utf16ToUtf8(fileName);
}

}  // namespace

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                         DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  return CreateFontBody("CreateFontW", height, width, escapement, orientation, weight, italic, underline, strikeOut,
                        charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face);
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                         DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  // The name is converted before CreateFontBody opens its trace, so this guard reports under the
  // function's name and not through a call object.
  return allocation::OrOutOfMemory("CreateFontA", static_cast<HFONT>(nullptr), [&] {
    const std::u16string wide = face ? codepage::ToUtf16(face, -1) : std::u16string();
    // A null face is passed on as null, not as an empty string, so the body can trace what the
    // program gave. `wide` backs the pointer and has to outlive the call.
    return CreateFontBody("CreateFontA", height, width, escapement, orientation, weight, italic, underline, strikeOut,
                          charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face ? wide.c_str() : nullptr);
  });
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font) {
  return CreateFontIndirectBody("CreateFontIndirectW", font, "null LOGFONTW");
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font) {
  return allocation::OrOutOfMemory("CreateFontIndirectA", static_cast<HFONT>(nullptr), [&] {
    LOGFONTW wide{};
    if (font) {
      // The fields up to the face name lie at the same offsets in both structures, so their bytes
      // are copied as they are.
      std::copy_n(reinterpret_cast<const BYTE*>(font), offsetof(LOGFONTA, lfFaceName), reinterpret_cast<BYTE*>(&wide));
      // The scan stops at LF_FACESIZE because a name may fill the array without a terminator.
      size_t n = 0;
      while (n < LF_FACESIZE && font->lfFaceName[n]) ++n;
      const std::u16string face = codepage::ToUtf16(font->lfFaceName, static_cast<int>(n));
      // The structure was zeroed, so a name shorter than the array is already terminated.
      std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE), wide.lfFaceName);
    }
    // A null pointer goes through to the body, which then traces the call and notes the missing
    // structure.
    return CreateFontIndirectBody("CreateFontIndirectA", font ? &wide : nullptr, "null LOGFONTA");
  });
}

BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  // WideArg gives an empty view for a null pointer or a count that is not positive, but keeps the
  // original count so that the body can still refuse it.
  return TextOutBody("TextOutW", dc, x, y, WideArg(text, count));
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  return allocation::OrOutOfMemory("TextOutA", FALSE, [&] {
    const std::u16string wide = DecodeAnsi(text, count);
    // The count is the program's, in bytes, and serves for checking and tracing; drawing uses the
    // length of `wide`, which the TextArg only views.
    return TextOutBody("TextOutA", dc, x, y, {!text, count, wide});
  });
}

BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                        const INT* dx) {
  return ExtTextOutBody("ExtTextOutW", dc, x, y, options, rect, WideArg(text, static_cast<int>(count)), dx != nullptr,
                        dx);
}

BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                        const INT* dx) {
  return allocation::OrOutOfMemory("ExtTextOutA", FALSE, [&] {
    const int n = static_cast<int>(count);
    const std::u16string wide = DecodeAnsi(text, n);
    // The spacing array has one entry per byte; a double-byte character takes its first byte's entry
    // and the second's too (the advances of both bytes add up).
    std::vector<INT> units;
    // Without spacing from the program `units` stays empty and null is passed on, so the body gets
    // no spacing either.
    if (dx) {
      // `i` walks the bytes and `unit` the decoded characters. For a one-byte character followed
      // by a two-byte one, dx = {8, 5, 6} gives units = {8, 11}.
      for (int i = 0, unit = 0; i < n && unit < static_cast<int>(wide.size()); ++unit) {
        // Encoding the unit back to the ANSI code page tells how many bytes, and so how many
        // entries, it took up.
        int bytes = static_cast<int>(codepage::FromUtf16(std::u16string_view(&wide[unit], 1)).size());
        int sum = 0;
        // The bound on `i` keeps the sum inside the program's array when a character's bytes would
        // run past the count.
        for (int b = 0; b < bytes && i < n; ++b) sum += dx[i++];
        units.push_back(sum);
      }
      // Pads with zeros, so that there is one entry for each UTF-16 unit, as ExtTextOutBody
      // expects.
      units.resize(wide.size(), 0);
    }
    // Whether spacing was given is passed separately, because data() of an empty vector may be
    // null even when the program supplied an array.
    return ExtTextOutBody("ExtTextOutA", dc, x, y, options, rect, {!text, n, wide}, dx != nullptr,
                          dx ? units.data() : nullptr);
  });
}

BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
  return ExtentBody("GetTextExtentPoint32W", dc, WideArg(text, count), size);
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
  return allocation::OrOutOfMemory("GetTextExtentPoint32A", FALSE, [&] {
    const std::u16string wide = DecodeAnsi(text, count);
    return ExtentBody("GetTextExtentPoint32A", dc, {!text, count, wide}, size);
  });
}

BOOL WINAPI GetCharABCWidthsW(HDC dcHandle, UINT first, UINT last, LPABC widths) {
  trace::Call call("GetCharABCWidthsW");
  call.Arg(dcHandle).Arg(int64_t{first}).Arg(int64_t{last});
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(FALSE);
  // Both ends are included, so the buffer needs last - first + 1 entries: 65 to 67 fills three.
  // The upper limit is the last Unicode code point and also keeps the loop counter from wrapping
  // round.
  if (!widths || last < first || last > 0x10FFFF) {
    call.Out(widths ? "invalid range" : "null buffer");
    return call.Result(FALSE);
  }
  return allocation::OrOutOfMemory(call, FALSE, [&] {
    // Realizing the font and fetching its glyphs happen under the guard, so running out of memory
    // returns FALSE; entries already written stay in the buffer.
    text::Font& font = dc->Current().font->Realized();
    for (UINT c = first; c <= last; ++c) {
      const text::Glyph& g = font.GlyphFor(static_cast<char32_t>(c));
      widths[c - first] = ABC{g.abcA, g.abcB, g.abcC};
    }
    // The widths are traced only for a single character, which keeps a long range from flooding
    // the trace.
    if (call.Writes() && first == last)
      call.Out("abc=(" + std::to_string(widths[0].abcA) + ", " + std::to_string(widths[0].abcB) + ", " +
               std::to_string(widths[0].abcC) + ")");
    return call.Result(TRUE);
  });
}

namespace {

std::string MetricsOut(const text::FontMetrics& m) {
  return "height=" + std::to_string(m.height) + " ascent=" + std::to_string(m.ascent) +
         " descent=" + std::to_string(m.descent) + " external=" + std::to_string(m.externalLeading);
}

// One body serves both structures: the pointer type picks the FillTextMetrics to call, and the
// font's own metrics are the source either way.
template <typename Metrics>
BOOL TextMetricsBody(const char* name, HDC dcHandle, Metrics* metrics) {
  trace::Call call(name);
  call.Arg(dcHandle);
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(FALSE);
  if (!metrics) {
    call.Out("null buffer");
    return call.Result(FALSE);
  }
  return allocation::OrOutOfMemory(call, FALSE, [&] {
    const text::FontMetrics& m = dc->Current().font->Realized().Metrics();
    text::FillTextMetrics(m, metrics);
    if (call.Writes()) call.Out(MetricsOut(m));
    return call.Result(TRUE);
  });
}

}  // namespace

// The template argument is deduced from the pointer, so the W and A forms differ only in the
// structure filled and the name traced.
BOOL WINAPI GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics) { return TextMetricsBody("GetTextMetricsW", dc, metrics); }

BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) { return TextMetricsBody("GetTextMetricsA", dc, metrics); }

int WINAPI GetTextFaceW(HDC dcHandle, int count, LPWSTR face) {
  trace::Call call("GetTextFaceW");
  call.Arg(dcHandle).Arg(int64_t{count});
  Dc* dc = LookUpDc(dcHandle, call);
  if (!dc) return call.Result(0);
  return allocation::OrOutOfMemory(call, 0, [&] {
    const std::u16string& name = dc->Current().font->Realized().FaceName();
    // With no buffer the count is ignored.
    if (!face) return call.Result(static_cast<int>(name.size()) + 1);  // the size needed, terminator included
    // Also protects the subtraction below: with a count of 0, count - 1 would turn into a huge
    // size_t.
    if (count <= 0) return call.Result(0);
    // One place is set aside for the terminator. A count of 5 and the name "Arial" give "Aria"
    // plus the zero, and the call returns 5.
    size_t n = std::min(name.size(), static_cast<size_t>(count - 1));
    std::copy_n(name.begin(), n, face);
    face[n] = 0;
    // Traced after the terminator is in place, since the text is passed without a length.
    if (call.Writes()) call.Out("face=" + trace::Wide(face));
    return call.Result(static_cast<int>(n) + 1);  // the characters copied, terminator included
  });
}

int WINAPI AddFontResourceA(LPCSTR fileName) {
  return allocation::OrOutOfMemory("AddFontResourceA", 0, [&] {
    const std::optional<std::string> name = Utf8FileName(fileName);
    // The pointer refers into `name`, which lives until the body returns; null stands for a null
    // file name.
    return AddFontResourceBody("AddFontResourceA", trace::Ansi(fileName), name ? &*name : nullptr);
  });
}

int WINAPI AddFontResourceW(LPCWSTR fileName) {
  return allocation::OrOutOfMemory("AddFontResourceW", 0, [&] {
    const std::optional<std::string> name = Utf8FileName(fileName);
    return AddFontResourceBody("AddFontResourceW", trace::Wide(fileName), name ? &*name : nullptr);
  });
}

int WINAPI AddFontResourceExW(LPCWSTR fileName, DWORD flags, PVOID reserved) {
  return allocation::OrOutOfMemory("AddFontResourceExW", 0, [&] {
    // Every font this process adds is its own and seen by no other, so FR_PRIVATE and FR_NOT_ENUM
    // change nothing; other flags and a reserved pointer are refused as the platform does.
    const bool good = reserved == nullptr && (flags & ~DWORD(FR_PRIVATE | FR_NOT_ENUM)) == 0;
    // Refused flags or a reserved pointer drop the name, so the body returns 0 as it does for a
    // null one, while the trace still shows the name the program passed.
    const std::optional<std::string> name = good ? Utf8FileName(fileName) : std::nullopt;
    return AddFontResourceBody("AddFontResourceExW", trace::Wide(fileName), name ? &*name : nullptr);
  });
}

BOOL WINAPI RemoveFontResourceExW(LPCWSTR fileName, DWORD flags, PVOID reserved) {
  return allocation::OrOutOfMemory("RemoveFontResourceExW", FALSE, [&] {
    // The same test as when adding, so a combination refused there is refused here as well.
    const bool good = reserved == nullptr && (flags & ~DWORD(FR_PRIVATE | FR_NOT_ENUM)) == 0;
    const std::optional<std::string> name = good ? Utf8FileName(fileName) : std::nullopt;
    return RemoveFontResourceBody("RemoveFontResourceExW", trace::Wide(fileName), name ? &*name : nullptr);
  });
}

BOOL WINAPI RemoveFontResourceA(LPCSTR fileName) {
  return allocation::OrOutOfMemory("RemoveFontResourceA", FALSE, [&] {
    const std::optional<std::string> name = Utf8FileName(fileName);
    // Takes no flags, and so goes straight to the body that RemoveFontResourceExW uses.
    return RemoveFontResourceBody("RemoveFontResourceA", trace::Ansi(fileName), name ? &*name : nullptr);
  });
}

BOOL WINAPI RemoveFontResourceW(LPCWSTR fileName) {
  return allocation::OrOutOfMemory("RemoveFontResourceW", FALSE, [&] {
    const std::optional<std::string> name = Utf8FileName(fileName);
    return RemoveFontResourceBody("RemoveFontResourceW", trace::Wide(fileName), name ? &*name : nullptr);
  });
}
