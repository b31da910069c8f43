// Code page 949 through ICU, and the UTF-8 helpers.
#include "runtime/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The ASCII shortcut against ICU's own decoding (the shortcut turned off), over code pages of each
// kind ICU has: the ANSI and other Windows code pages, multi-byte ones whose trail bytes include
// ASCII letters, IBM tables that move control codes, EBCDIC, UTF-7 and the UTF-16 forms.
class AsciiShortcut : public ::testing::Test {
 protected:
  void TearDown() override { tw::codepage::UseAsciiShortcut(true); }

  static std::u16string Decode(const std::string& bytes, bool whole, int cp, bool shortcut) {
    tw::codepage::UseAsciiShortcut(shortcut);
    return ToUtf16(bytes.data(), whole ? static_cast<int>(bytes.size()) : -1, cp);
  }

  static constexpr int kCodePages[] = {949,  932,  936,   950,   1361,  51949, 874,   1250,  1251, 1252, 1253,
                                       1254, 1255, 1256,  1257,  1258,  437,   850,   866,   37,   500,  1026,
                                       1140, 20127, 20866, 28591, 28592, 50220, 54936, 65000, 1200, 1201, 10000};
};

TEST_F(AsciiShortcut, DecodesAsIcuDoesInEveryCodePage) {
  std::string allAscii;
  for (int b = 1; b < 0x80; ++b) allAscii += static_cast<char>(b);
  std::string allBytes;
  for (int b = 1; b < 0x100; ++b) allBytes += static_cast<char>(b);
  std::vector<std::string> inputs = {
      "",
      "A",
      "ID3DXFont - [Normal] !@#$ 1234",
      allAscii,
      std::string("nul\0inside", 11),        // counted past a NUL
      "\x1a\x1c\x7f~\\",                     // the bytes IBM tables move, tilde and backslash
      "+AGEA-",                             // UTF-7's shift into base64
      "\x1b$B\x30\x21\x1b(B",                 // an ISO-2022-JP escape, all below 0x80
      "abc\x80",                             // one byte at or above 0x80, last
      "\xff" "abc",                          // and first
      "ID3DXFont - \xbf\xac\xc3\xe2 \xbf\xac\xbd\xc0\xbf\xeb",  // code-page-949 Korean among ASCII
      "\x8c\x63",                             // a lead byte whose trail byte is an ASCII letter
      "A\xb0\x20" "B",                        // a lead byte without a valid trail byte
      "A\xb0",                                // a lead byte cut off at the end
      "\xa1\x7f",
      allBytes,
  };
  for (size_t at = 0; at < 17; ++at) {  // one byte at or above 0x80 at each place among ASCII
    for (char high : {'\x80', '\xb0', '\xff'}) {
      std::string bytes(17, 'a');
      bytes[at] = high;
      inputs.push_back(bytes);
    }
  }
  int shortcutPages = 0;
  for (int cp : kCodePages) {
    if (!tw::codepage::Supported(cp)) continue;
    shortcutPages += tw::codepage::AsciiShortcutHolds(cp);
    for (const std::string& bytes : inputs) {
      for (bool whole : {true, false}) {
        if (!whole && bytes.find('\0') != std::string::npos) continue;
        EXPECT_EQ(Decode(bytes, whole, cp, true), Decode(bytes, whole, cp, false))
            << "code page " << cp << ", " << bytes.size() << " bytes" << (whole ? "" : " to the NUL");
      }
    }
  }
  EXPECT_GE(shortcutPages, 10);  // the comparison above took the shortcut in these
}

TEST_F(AsciiShortcut, HoldsOnlyWhereIcuDecodesAsciiAsItself) {
  for (int cp : {949, 936, 950, 1252, 1251}) EXPECT_TRUE(tw::codepage::AsciiShortcutHolds(cp)) << cp;
  EXPECT_TRUE(tw::codepage::AsciiShortcutHolds(0));  // the ANSI code page, 949
  // Where ICU decodes a byte below 0x80 as something else, or keeps state across bytes.
  for (int cp : {437, 866, 932, 37, 500, 65000, 1200}) {
    if (!tw::codepage::Supported(cp)) continue;
    EXPECT_FALSE(tw::codepage::AsciiShortcutHolds(cp)) << cp;
  }
  EXPECT_FALSE(tw::codepage::AsciiShortcutHolds(65001));  // UTF-8 never goes through a converter
  EXPECT_EQ(Decode("\x1a", true, 437, true), u"\x1c");   // ICU's table for 437, not the byte itself
}

// Kept decodes give what ToUtf16 gives, whichever strings and code pages come in whatever order:
// the same bytes in two code pages, a string and its prefix, a count past a NUL and the string to
// the NUL, the ANSI code page by 0 and by number, more strings than are kept, and repeats of each.
TEST(RecentDecodes, GiveWhatToUtf16GivesForEveryRepeat) {
  struct Lookup {
    std::string bytes;
    bool counted;
    int cp;
  };
  const std::string korean = "ID3DXFont - \xbf\xac\xc3\xe2 \xbf\xac\xbd\xc0\xbf\xeb";
  std::vector<Lookup> lookups = {
      {korean, false, 949},   {korean, false, 1252},  {korean, true, 0},       {korean, false, 65001},
      {"\xb0\xa1", true, 949}, {"\xb0\xa1", true, 1252}, {"\xb0\xa1", true, 932},  {"\xb0", true, 949},
      {"\xb0\xa1\xb0", true, 949}, {std::string("ab\0\xb0\xa1", 5), true, 949},
      {std::string("ab\0\xb0\xa1", 5), false, 949}, {"", true, 949}, {"plain ASCII", false, 949},
  };
  for (int i = 0; i < int(tw::codepage::RecentDecodes::kEntries) + 4; ++i)  // enough to push out the first
    lookups.push_back({"\xc7\xd1 " + std::to_string(i), false, i % 2 ? 949 : 1252});
  const std::string longest(tw::codepage::RecentDecodes::kLongestBytes + 1, '\xb0');
  lookups.push_back({longest, true, 949});
  tw::codepage::RecentDecodes recent;
  for (int round = 0; round < 3; ++round) {
    for (size_t k = 0; k < lookups.size(); ++k) {
      // Each round in another order, so that repeats meet kept entries and pushed-out ones.
      const Lookup& l = lookups[round == 1 ? lookups.size() - 1 - k : (k * 7 + round) % lookups.size()];
      const int count = l.counted ? static_cast<int>(l.bytes.size()) : -1;
      SCOPED_TRACE(testing::Message() << "round " << round << ", code page " << l.cp << ", " << l.bytes.size()
                                      << " bytes" << (l.counted ? "" : " to the NUL"));
      EXPECT_EQ(recent.ToUtf16(l.bytes.data(), count, l.cp), ToUtf16(l.bytes.data(), count, l.cp));
      EXPECT_EQ(recent.ToUtf16(l.bytes.data(), count, l.cp), ToUtf16(l.bytes.data(), count, l.cp));
    }
  }
  EXPECT_EQ(recent.ToUtf16(nullptr, 3, 949), u"");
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
