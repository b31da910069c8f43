// UTF-16 and UTF-8 conversions for face names and file names (unpaired surrogates become U+FFFD).
#pragma once

#include <string>
#include <string_view>

namespace tw::text {

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);
// The code point at text[i], advancing i past it (a surrogate pair counts as one).
char32_t NextCodePoint(std::u16string_view text, size_t& i);

}  // namespace tw::text
