// quote: input shown in a message. At most kMaxQuoted bytes of it (then "..."), inside single quotes;
// control bytes and quotes escaped (\n, \t, \xNN), a NUL byte named "<NUL>", so nothing a user
// typed reaches the terminal as a control sequence and no message grows with its input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

constexpr size_t kMaxQuoted = 80;

std::string Quoted(std::string_view text);

}  // namespace tw
