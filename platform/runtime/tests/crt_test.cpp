// The C run-time's wide strings and formatting: tables of formats and of the _s error cases.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "runtime/codepage.h"

namespace tw::test {

namespace {

// Checks wide and narrow formatting, the _s copy functions and wide comparison against literal
// results. Wide output passes through Utf8, which turns it into a std::string that compares with
// plain literals and prints readably on failure; it reads up to the terminator, so a buffer must
// be terminated before it gets there. What a destination holds after an error counts as much as
// the return value, so the tests put known text in the buffer or check it after each call.
std::string Utf8(const WCHAR* text) { return tw::codepage::Utf16ToUtf8(text); }

TEST(WideFormat, FormatsInTheCLocale) {
  WCHAR buffer[512];
  // Each call overwrites the shared buffer and also checks that the return value is the number of
  // units written without the terminator.
  auto f = [&](const WCHAR* format, auto... args) {
    int n = swprintf(buffer, 512, format, args...);
    EXPECT_EQ(n, static_cast<int>(wcslen(buffer)));
    return Utf8(buffer);
  };
  EXPECT_EQ(f(u"FPS ; %0.2f", static_cast<double>(59.88f)), "FPS ; 59.88");
  EXPECT_EQ(f(u"FPS ; %0.2f", 60.0), "FPS ; 60.00");
  EXPECT_EQ(f(u"%f", 1.5), "1.500000");
  // 2.25 is exact in binary, so one decimal is a true tie and goes to the even digit: 2.2, then
  // five spaces to fill eight columns. The 0.25 cases below give 0.2 for the same reason.
  EXPECT_EQ(f(u"%10.3f|%-8.1f|", -3.14159, 2.25), "    -3.142|2.2     |");
  EXPECT_EQ(f(u"%08.2f %+.1f", -1.5, 2.0), "-0001.50 +2.0");
  EXPECT_EQ(f(u"%e %E", 12345.678, 0.5), "1.234568e+04 5.000000E-01");
  // %g turns to exponent form when the decimal exponent is below -4 or reaches the precision, 6 by
  // default: 0.0001 and 100000 stay plain, 0.00001 and 1000000 do not.
  EXPECT_EQ(f(u"%g %g %g %g", 0.0001, 0.00001, 100000.0, 1000000.0), "0.0001 1e-05 100000 1e+06");
  EXPECT_EQ(f(u"%d %i %5d|%-5d|%05d %+d % d", -5, 7, 42, 42, -42, 3, 3), "-5 7    42|42   |-0042 +3  3");
  EXPECT_EQ(f(u"%u %x %X %#x %o %.3d", 4294967295u, 255u, 255u, 255u, 8u, 7), "4294967295 ff FF 0xff 10 007");
  // %ld is given a 32-bit int, as long is 32 bits wide on Windows; reading 64 bits here would take
  // in stray data. %hd keeps the low 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(f(u"%ld %lld %hd %I64d", -1, -9000000000LL, 70000, 123LL), "-1 -9000000000 4464 123");
  // In a wide format %s takes wide text and %S narrow text; in the narrow sprintf_s below, %S
  // takes wide text instead.
  EXPECT_EQ(f(u"%c%c %s|%S|%.2s|%6s|%-6s|", u'가', u'A', u"퇴근전", "abc", u"xyz", u"ab", u"ab"),
            "가A 퇴근전|abc|xy|    ab|ab    |");
  EXPECT_EQ(f(u"%*d|%.*f|%%", 4, 9, 1, 0.25), "   9|0.2|%");
  EXPECT_EQ(f(u"%s", static_cast<const WCHAR*>(nullptr)), "(null)");
}

TEST(WideFormat, TooSmallBufferFailsTerminatedAndUnknownConversionFails) {
  WCHAR small[5];
  // Five units hold four characters and the terminator, so 123456 is cut to 1234 and reported as
  // -1, while 1234 fits exactly and returns 4.
  EXPECT_EQ(swprintf(small, 5, u"%d", 123456), -1);
  EXPECT_EQ(Utf8(small), "1234");
  EXPECT_EQ(swprintf(small, 5, u"%d", 1234), 4);
  WCHAR buffer[16] = u"old";
  EXPECT_EQ(swprintf(buffer, 16, u"%q", 1), -1);
  EXPECT_EQ(buffer[0], 0);
}

TEST(NarrowFormat, SprintfSOnlyStoresTextThatFits) {
  char buffer[8];
  EXPECT_EQ(sprintf_s(buffer, "%d-%s", 12, "ab"), 5);
  EXPECT_STREQ(buffer, "12-ab");
  // Unlike swprintf above, nothing of the text is kept: nine digits and a terminator need ten
  // bytes, the buffer has eight, and it ends up empty.
  EXPECT_EQ(sprintf_s(buffer, "%d", 123456789), -1);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(sprintf_s(buffer, "%.1f %S", 0.25, u"w"), 5);
  EXPECT_STREQ(buffer, "0.2 w");
  EXPECT_EQ(sprintf_s(nullptr, 8, "%d", 1), -1);
}

TEST(SecureCopies, ErrorCasesFollowThePlatform) {
  struct Case {
    const char* name;
    errno_t result;
    const char* text;  // what the destination holds afterwards
  };
  WCHAR d[4];
  // The copy runs as the argument of this lambda, so it has finished before d is read, and the
  // text is saved before the next reset overwrites d.
  auto wide = [&](errno_t r) { return std::pair<errno_t, std::string>(r, Utf8(d)); };
  // Starting from "xyz" makes a destination that was left alone differ from both the copied text
  // and the empty string expected after errors.
  auto reset = [&] { d[0] = u'x', d[1] = u'y', d[2] = u'z', d[3] = 0; };
  std::vector<std::pair<Case, std::pair<errno_t, std::string>>> results;
  auto check = [&](Case c, std::pair<errno_t, std::string> got) { results.push_back({c, got}); };

  reset(); check({"wcscpy_s fits", 0, "abc"}, wide(wcscpy_s(d, 4, u"abc")));
  reset(); check({"wcscpy_s too long", ERANGE, ""}, wide(wcscpy_s(d, 4, u"abcd")));
  reset(); check({"wcscpy_s null source", EINVAL, ""}, wide(wcscpy_s(d, 4, nullptr)));
  reset(); check({"wcsncpy_s count fits", 0, "ab"}, wide(wcsncpy_s(d, 4, u"abcdef", 2)));
  // The count limits what is read, not what must fit: four units and a terminator need five
  // places. In the next case the source ends after two units, so a count of 10 is harmless.
  reset(); check({"wcsncpy_s count too large", ERANGE, ""}, wide(wcsncpy_s(d, 4, u"abcdef", 4)));
  reset(); check({"wcsncpy_s short source", 0, "ab"}, wide(wcsncpy_s(d, 4, u"ab", 10)));
  reset(); check({"wcsncpy_s truncate", STRUNCATE, "abc"}, wide(wcsncpy_s(d, 4, u"abcdef", _TRUNCATE)));
  reset(); check({"wcsncpy_s truncate fits", 0, "abc"}, wide(wcsncpy_s(d, 4, u"abc", _TRUNCATE)));
  reset(); check({"wcsncpy_s null source", EINVAL, ""}, wide(wcsncpy_s(d, 4, nullptr, 2)));
  wcscpy_s(d, 4, u"ab");
  check({"wcscat_s fits", 0, "abc"}, wide(wcscat_s(d, 4, u"c")));
  wcscpy_s(d, 4, u"ab");
  check({"wcscat_s too long", ERANGE, ""}, wide(wcscat_s(d, 4, u"cd")));
  // The failing call must put a terminator at the front, or reading d back as text would run past
  // its end.
  d[0] = u'a', d[1] = u'b', d[2] = u'c', d[3] = u'd';  // not terminated within its size
  check({"wcscat_s unterminated", EINVAL, ""}, wide(wcscat_s(d, 4, u"e")));

  for (const auto& [c, got] : results) {
    EXPECT_EQ(got.first, c.result) << c.name;
    EXPECT_EQ(got.second, c.text) << c.name;
  }
  EXPECT_EQ(wcscpy_s(nullptr, 4, u"a"), EINVAL);
  EXPECT_EQ(wcscpy_s(d, 0, u"a"), EINVAL);
  // With a null destination, size 0 and count 0 there is nothing to do, and that counts as
  // success, unlike the null destination with size 4 above.
  EXPECT_EQ(wcsncpy_s(nullptr, 0, nullptr, 0), 0);

  char n[4] = "xy";
  EXPECT_EQ(strcpy_s(n, 4, "abc"), 0);
  EXPECT_STREQ(n, "abc");
  EXPECT_EQ(strcpy_s(n, 4, "abcd"), ERANGE);
  EXPECT_STREQ(n, "");
  EXPECT_EQ(strcpy_s(n, 4, nullptr), EINVAL);
}

TEST(SecureCopies, MultibyteCopiesNeverSplitACharacter) {
  // The ANSI code page decides which bytes are lead bytes, so the byte counts below hold only for
  // 949.
  ASSERT_EQ(tw::codepage::Ansi(), 949);
  const std::string ganada = tw::codepage::FromUtf16(u"가나");  // b0 a1 b3 aa
  ASSERT_EQ(ganada.size(), 4u);
  const auto* source = reinterpret_cast<const unsigned char*>(ganada.c_str());
  unsigned char d[4];
  // Three bytes fit beside the terminator, but the third, b3, is only half of the second
  // character, so two are kept and the cut is reported.
  EXPECT_EQ(_mbsnbcpy_s(d, 4, source, _TRUNCATE), STRUNCATE);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d)), ganada.substr(0, 2));  // the lead byte b3 is not kept
  // A count of 3 also ends in the middle of the character and keeps two bytes, but returns 0,
  // since the caller set that limit and the buffer was large enough.
  EXPECT_EQ(_mbsnbcpy_s(d, 4, source, 3), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d)), ganada.substr(0, 2));
  EXPECT_EQ(_mbsnbcpy_s(d, 4, source, 4), ERANGE);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(_mbsnbcpy_s(d, 4, reinterpret_cast<const unsigned char*>("ab"), 5), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(d), "ab");
  EXPECT_EQ(_mbsnbcpy_s(d, 4, nullptr, 1), EINVAL);
  EXPECT_EQ(d[0], 0);
}

TEST(SecureFormat, SnwprintfSTruncatesOnlyWhenAsked) {
  WCHAR d[8];
  EXPECT_EQ(_snwprintf_s(d, 8, _TRUNCATE, u"%s", u"0123456789"), -1);
  EXPECT_EQ(Utf8(d), "0123456");
  // A count below the buffer size keeps that many units yet still returns -1. With a count of 20
  // the ten units are all wanted but do not fit in eight, so the destination is emptied.
  EXPECT_EQ(_snwprintf_s(d, 8, 3, u"%s", u"0123456789"), -1);
  EXPECT_EQ(Utf8(d), "012");
  EXPECT_EQ(_snwprintf_s(d, 8, 20, u"%s", u"0123456789"), -1);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(_snwprintf_s(d, 8, _TRUNCATE, u"%d", 42), 2);
  EXPECT_EQ(Utf8(d), "42");
}

TEST(WideStrings, CompareAsUnsignedUnits) {
  EXPECT_EQ(wcslen(u"퇴근전 커밋!"), 7u);
  EXPECT_EQ(wcscmp(u"abc", u"abc"), 0);
  EXPECT_LT(wcscmp(u"ab", u"abc"), 0);
  EXPECT_GT(wcscmp(u"\uAC00", u"z"), 0);  // U+AC00 above 'z', not negative as a signed unit would be
  EXPECT_GT(wcscmp(u"\xFFFF", u"a"), 0);
  EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
  EXPECT_LT(wcsncmp(u"abcX", u"abcY", 4), 0);
}

}  // namespace

}  // namespace tw::test
