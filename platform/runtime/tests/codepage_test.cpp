// Code page 949 through ICU, and the UTF-8 helpers.
#include "runtime/codepage.h"

#include <gtest/gtest.h>

namespace tw::test {

namespace {

using tw::codepage::FromUtf16;
using tw::codepage::ToUtf16;

TEST(CodePage949, KoreanTextRoundTrips) {
  const std::u16string texts[] = {u"퇴근전 커밋!..asFF.고고씽", u"원본", u"궁서", u"가나다라 ABC 123"};
  for (const std::u16string& text : texts) {
    std::string bytes = FromUtf16(text, 949);
    EXPECT_EQ(ToUtf16(bytes.c_str(), -1, 949), text);
    EXPECT_EQ(ToUtf16(bytes.c_str(), static_cast<int>(bytes.size()), 0), text);  // 949 is the ANSI code page
  }
  EXPECT_EQ(FromUtf16(u"가A", 949), "\xB0\xA1" "A");
  EXPECT_EQ(FromUtf16(u"똠", 949), "\x8C\x63");  // outside KS X 1001: the extended (UHC) range
}

TEST(CodePage949, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"A\xB0\x20" "B", u"A\uFFFD B"},  // a lead byte without a valid trail byte; the space stays
      {"A\xB0", u"A\uFFFD"},             // a lead byte cut off at the end
      {"\xA1\x7F", u"\uFFFD\x7F"},
      {"\xB0\xA1\xB0", u"가\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf16(c.bytes.data(), static_cast<int>(c.bytes.size()), 949), c.text);
  EXPECT_EQ(FromUtf16(u"a\U0001F600b", 949), "a?b");  // unmappable: '?'
}

TEST(Utf8, ConvertsAndReplacesLoneSurrogates) {
  EXPECT_EQ(tw::codepage::Utf16ToUtf8(u"가A"), "\xEA\xB0\x80" "A");
  EXPECT_EQ(tw::codepage::Utf8ToUtf16("\xEA\xB0\x80" "A"), u"가A");
  std::u16string lone = u"a";
  lone.push_back(static_cast<char16_t>(0xD800));
  EXPECT_EQ(tw::codepage::Utf16ToUtf8(lone), "a\xEF\xBF\xBD");
  EXPECT_EQ(tw::codepage::Utf8ToUtf16("a\xC3"), u"a\uFFFD");
}

}  // namespace

}  // namespace tw::test
