// Narrow literals of every form the A programs' sources could hold, compiled as they are with
// -fexec-charset=CP949 and as scripts/cp949_literals.py rewrites them: the two objects must hold the
// same bytes (tests/charset/CMakeLists.txt). Comments stay as they are: 한글 주석.
#include <cstddef>

#define TITLE "제목 " "A1"  // a macro's literal turns into code page 949 where it is used

extern "C" {
extern const char kPlain[] = "ID3DXFont - 연출 연습용 !@#$ 1234 [Normal]";
extern const char kHexDigitAfter[] = "한A한0한f한 한\x41한\101한\n";  // a hex digit after a rewritten character
extern const char kKana[] = "このサンプルは、テキストの書き方を示しています。";
extern const char kNames[] = "\uD55C\U0000AE00 \u00B7";  // universal character names
extern const char kRaw[] = R"x(원 "본" \ 끝)x";
extern const char kTitle[] = TITLE;
extern const char kJoined[] = "앞" "뒤" "\x42" "끝";
extern const char* const kPointers[] = {"하나", "둘", "셋"};
extern const char16_t kWide16[] = u"퇴근전 커밋!";
extern const char32_t kWide32[] = U"퇴근전";
extern const wchar_t kWide[] = L"궁서";
extern const char8_t kUtf8[] = u8"고고씽";
extern const char kAscii[] = "plain 'ascii' \"only\"";
extern const char kChar = 'A';
extern const std::size_t kPlainSize = sizeof(kPlain);
}
