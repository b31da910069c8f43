// codepage: text conversions between the platform's encodings, through ICU's converters.
// Code page 949 is ICU's "windows-949" (it resolves to windows-949-2000 with an ambiguous-alias
// warning, which is not an error). Bytes that are not valid text become U+FFFD, never a failure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw::codepage {

// The ANSI code page in force (TEXTWAYS_ACP).
int Ansi();
// True when text in code page `cp` can be converted (UTF-8, or a code page ICU knows).
bool Supported(int cp);

// Decodes `count` bytes (-1: up to the first NUL) of code page `cp` (0: the ANSI code page).
// Bytes all below 0x80 take the ASCII shortcut where it holds (below), with ICU's result.
std::u16string ToUtf16(const char* bytes, int count, int cp = 0);
// The ASCII shortcut of ToUtf16, on unless turned off here (for every thread): true when ICU showed,
// on opening the code page's converter, that it decodes every run of bytes below 0x80 as those bytes
// (UTF-8 needs no shortcut: it never goes through a converter).
void UseAsciiShortcut(bool on);
bool AsciiShortcutHolds(int cp);
// ToUtf16 for a caller that decodes the same few byte strings again and again (a font object's
// DrawTextA, every frame): the last kEntries strings of at most kLongestBytes bytes that it decoded
// are kept with the code page they were decoded from, and a repeat of one gives the text kept.
// That is ToUtf16's own result: a conversion depends only on the bytes and the code page (each
// starts from the converter's initial state, and the ASCII shortcut gives what ICU gives). One
// object serves one thread.
class RecentDecodes {
 public:
  static constexpr size_t kEntries = 16;
  static constexpr size_t kLongestBytes = 4096;

  std::u16string ToUtf16(const char* bytes, int count, int cp = 0);

 private:
  struct Entry {
    bool valid = false;
    int cp = 0;  // resolved: never 0
    uint64_t used = 0;
    std::string bytes;
    std::u16string text;
  };
  std::array<Entry, kEntries> entries_;
  uint64_t clock_ = 0;
};

// Encodes into code page `cp` (0: the ANSI code page); unmappable characters become '?'.
std::string FromUtf16(std::u16string_view text, int cp = 0);

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// True when every byte is part of a well-formed UTF-8 sequence (no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

}  // namespace tw::codepage
