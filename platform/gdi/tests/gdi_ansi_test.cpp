// The A entry points decode their text from the ANSI code page (949 here) and then do and trace what
// their W forms do: the same line bar the names, the same pixels.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "gdi/tests/canvas.h"
#include "runtime/trace.h"

namespace tw::test {

namespace {

using tw::test::Canvas;

// The trace lines `calls` writes, without the exit line, handle numbers made alike.
std::vector<std::string> Traced(const std::function<void(HDC)>& calls) {
  // The canvas is made before the trace opens and destroyed after it closes, so the calls that
  // build and free it stay out of the lines; what comes back is the work of `calls` alone.
  Canvas canvas(64, 32, 0xFFFFFF);
  // The wide run and the ANSI run of a case use this same path one after the other, so the file
  // has to be read and removed before Traced returns.
  const std::string path = ::testing::TempDir() + "gdi_ansi_trace.txt";
  EXPECT_TRUE(tw::trace::Open(path));
  calls(canvas.dc);
  tw::trace::Close();
  std::vector<std::string> lines;
  std::ifstream in(path);
  // rfind with position 0 can match only at the start, so this drops lines that begin with "exit
  // ". Each run creates fresh objects with numbers of their own, so a handle such as HFONT#12 is
  // cut to HFONT#.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("exit ", 0) != 0) lines.push_back(std::regex_replace(line, std::regex("#[0-9]+"), "#"));
  std::remove(path.c_str());
  return lines;
}

// Each case runs both forms on equal canvases and compares the whole line lists, so the count,
// order, arguments and results of the calls must agree. Refused calls (null text, negative count)
// sit beside good ones because their lines must match too.
TEST(GdiAnsi, AnsiFormsTraceAsTheirWideForms) {
  struct Case {
    const char* wide;
    const char* ansi;
    std::function<void(HDC)> callWide, callAnsi;
  } cases[] = {
      {"CreateFontW", "CreateFontA",
       [](HDC) { DeleteObject(CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"궁서 Arial")); },
       [](HDC) { DeleteObject(CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "\xB1\xC3\xBC\xAD Arial")); }},
      {"CreateFontW", "CreateFontA", [](HDC) { DeleteObject(CreateFontW(16, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, nullptr)); },
       [](HDC) { DeleteObject(CreateFontA(16, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, nullptr)); }},
      {"CreateFontIndirectW", "CreateFontIndirectA",
       [](HDC) {
         LOGFONTW f{};
         f.lfHeight = -20;
         std::char_traits<char16_t>::copy(f.lfFaceName, u"궁서", 3);
         DeleteObject(CreateFontIndirectW(&f));
         CreateFontIndirectW(nullptr);
       },
       [](HDC) {
         LOGFONTA f{};
         f.lfHeight = -20;
         // Five chars are two double-byte syllables and the terminator; the wide form copies three
         // units for the same name.
         std::char_traits<char>::copy(f.lfFaceName, "\xB1\xC3\xBC\xAD", 5);
         DeleteObject(CreateFontIndirectA(&f));
         CreateFontIndirectA(nullptr);
       }},
      {"TextOutW", "TextOutA",
       [](HDC dc) {
         TextOutW(dc, 1, 2, u"Ab", 2);
         TextOutW(dc, 1, 2, nullptr, 2);
         TextOutW(dc, 1, 2, u"Ab", -1);
       },
       [](HDC dc) {
         TextOutA(dc, 1, 2, "Ab", 2);
         TextOutA(dc, 1, 2, nullptr, 2);
         TextOutA(dc, 1, 2, "Ab", -1);
       }},
      {"ExtTextOutW", "ExtTextOutA",
       [](HDC dc) {
         // One advance per unit and one per byte are the same array here, since "Ab" is plain
         // ASCII.
         const INT dx[] = {5, 6};
         RECT r{0, 0, 9, 9};
         ExtTextOutW(dc, 1, 2, ETO_CLIPPED, &r, u"Ab", 2, dx);
         ExtTextOutW(dc, 1, 2, 0, nullptr, u"", 0, dx);
       },
       [](HDC dc) {
         const INT dx[] = {5, 6};
         RECT r{0, 0, 9, 9};
         ExtTextOutA(dc, 1, 2, ETO_CLIPPED, &r, "Ab", 2, dx);
         ExtTextOutA(dc, 1, 2, 0, nullptr, "", 0, dx);
       }},
      {"GetTextExtentPoint32W", "GetTextExtentPoint32A",
       [](HDC dc) {
         SIZE s{};
         GetTextExtentPoint32W(dc, u"Abc", 3, &s);
         GetTextExtentPoint32W(dc, nullptr, 3, &s);
       },
       [](HDC dc) {
         SIZE s{};
         GetTextExtentPoint32A(dc, "Abc", 3, &s);
         GetTextExtentPoint32A(dc, nullptr, 3, &s);
       }},
      {"DrawTextW", "DrawTextA",
       [](HDC dc) {
         RECT r{0, 0, 60, 30};
         // DT_CALCRECT rewrites `r`, and the next call draws in that result, so a difference in
         // measuring would carry into the second line as well.
         DrawTextW(dc, u"가 a\n&b", -1, &r, DT_CALCRECT);
         DrawTextW(dc, u"가 a", -1, &r, DT_CENTER);
         DrawTextW(dc, nullptr, 2, &r, 0);
       },
       [](HDC dc) {
         RECT r{0, 0, 60, 30};
         DrawTextA(dc, "\xB0\xA1 a\n&b", -1, &r, DT_CALCRECT);
         DrawTextA(dc, "\xB0\xA1 a", -1, &r, DT_CENTER);
         DrawTextA(dc, nullptr, 2, &r, 0);
       }},
      {"GetTextMetricsW", "GetTextMetricsA",
       [](HDC dc) {
         TEXTMETRICW tm{};
         GetTextMetricsW(dc, &tm);
         GetTextMetricsW(dc, nullptr);
       },
       [](HDC dc) {
         TEXTMETRICA tm{};
         GetTextMetricsA(dc, &tm);
         GetTextMetricsA(dc, nullptr);
       }},
      {"AddFontResourceW", "AddFontResourceA",
       [](HDC) {
         AddFontResourceW(u"없는.ttf");
         RemoveFontResourceW(u"없는.ttf");
         AddFontResourceW(nullptr);
       },
       [](HDC) {
         AddFontResourceA("\xBE\xF8\xB4\xC2.ttf");
         RemoveFontResourceA("\xBE\xF8\xB4\xC2.ttf");
         AddFontResourceA(nullptr);
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> wide = Traced(c.callWide), ansi = Traced(c.callAnsi);
    // Two empty traces would compare equal and prove nothing.
    ASSERT_FALSE(wide.empty()) << c.wide;
    for (std::string& line : ansi) {
      line = std::regex_replace(line, std::regex(c.ansi), c.wide);
      // The AddFontResource case also calls the remove function, whose name the case's own
      // replacement does not match.
      line = std::regex_replace(line, std::regex("RemoveFontResourceA"), "RemoveFontResourceW");
      line = std::regex_replace(line, std::regex("LOGFONTA"), "LOGFONTW");  // the record named in a refusal
    }
    EXPECT_EQ(ansi, wide) << c.wide;
  }
}

TEST(GdiAnsi, AnsiTextDrawsAsItsWideForm) {
  // "가나 a" in code page 949: two double-byte syllables, a space and a letter.
  Canvas wide(80, 40, 0xFFFFFF), ansi(80, 40, 0xFFFFFF);
  const INT units[] = {11, 12, 3, 4};
  // The first syllable is 5 + 6 = 11 and the second 6 + 6 = 12; the space and the letter keep 3
  // and 4.
  const INT bytes[] = {5, 6, 6, 6, 3, 4};  // a syllable's two bytes add up to its advance
  TextOutW(wide.dc, 2, 1, u"가나 a", 4);
  // The ANSI count is in bytes, 2 + 2 + 1 + 1 = 6, against 4 units in the wide call.
  TextOutA(ansi.dc, 2, 1, "\xB0\xA1\xB3\xAA a", 6);
  ExtTextOutW(wide.dc, 2, 20, 0, nullptr, u"가나 a", 4, units);
  ExtTextOutA(ansi.dc, 2, 20, 0, nullptr, "\xB0\xA1\xB3\xAA a", 6, bytes);
  EXPECT_EQ(ansi.Pixels(), wide.Pixels());
  // Two blank canvases would also be equal, so this makes sure that text was drawn.
  int ink = 0;
  for (uint32_t p : wide.Pixels()) ink += p != 0xFFFFFF;
  EXPECT_GT(ink, 20);
}

}  // namespace

}  // namespace tw::test
