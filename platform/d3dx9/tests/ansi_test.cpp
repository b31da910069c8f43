// The font object's A forms decode their text from the ANSI code page (949 here) and then do and
// trace what their W forms do: the same lines bar the names.
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>

#include "d3dx9/tests/device_fixture.h"
#include "runtime/trace.h"

namespace tw::test {

namespace {

using tw::test::DeviceTest;

class D3dxAnsiTest : public DeviceTest {
 protected:
  std::vector<std::string> Traced(const std::function<void()>& calls) {
    const std::string path = ::testing::TempDir() + "d3dx_ansi_trace.txt";
    EXPECT_TRUE(tw::trace::Open(path));
    calls();
    tw::trace::Close();
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("exit ", 0) != 0) lines.push_back(std::regex_replace(line, std::regex("#[0-9]+"), "#"));
    std::remove(path.c_str());
    return lines;
  }
};

TEST_F(D3dxAnsiTest, FontAnsiFormsTraceAsTheirWideForms) {
  const auto wide = [&] {
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontW(device_, -12, 0, 0, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0, u"궁서", &font), S_OK);
    RECT r{0, 0, 40, 40};
    font->DrawTextW(nullptr, u"가 a\nb", -1, &r, DT_CALCRECT, 0xFFFFFFFF);
    font->DrawTextW(nullptr, u"가 ab", 2, &r, DT_WORDBREAK, 0xFFFFFFFF);
    font->DrawTextW(nullptr, nullptr, 3, &r, 0, 0xFFFFFFFF);
    font->PreloadTextW(u"가나", -1);
    font->PreloadTextW(nullptr, 2);
    font->Release();
    D3DXCreateFontW(device_, -12, 0, 0, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0, nullptr, nullptr);
  };
  const auto ansi = [&] {
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontA(device_, -12, 0, 0, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0, "\xB1\xC3\xBC\xAD", &font), S_OK);
    RECT r{0, 0, 40, 40};
    font->DrawTextA(nullptr, "\xB0\xA1 a\nb", -1, &r, DT_CALCRECT, 0xFFFFFFFF);
    font->DrawTextA(nullptr, "\xB0\xA1 ab", 3, &r, DT_WORDBREAK, 0xFFFFFFFF);  // 3 bytes: the syllable and the space
    font->DrawTextA(nullptr, nullptr, 3, &r, 0, 0xFFFFFFFF);
    font->PreloadTextA("\xB0\xA1\xB3\xAA", -1);
    font->PreloadTextA(nullptr, 2);
    font->Release();
    D3DXCreateFontA(device_, -12, 0, 0, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0, nullptr, nullptr);
  };
  std::vector<std::string> w = Traced(wide), a = Traced(ansi);
  ASSERT_EQ(w.size(), 8u);  // one line a call
  for (std::string& line : a) line = std::regex_replace(line, std::regex("(D3DXCreateFont|DrawText|PreloadText)A\\("), "$1W(");
  // The counted call differs only in its count (bytes against code units).
  ASSERT_EQ(a.size(), w.size());
  a[2] = std::regex_replace(a[2], std::regex("\", 3, "), "\", 2, ");
  EXPECT_EQ(a, w);
}

}  // namespace

}  // namespace tw::test
