/*
 * Builds the quoted text one input byte at a time, so the limit counts input bytes and escapes can
 * make the result longer than kMaxQuoted.
 */
#include "runtime/quote.h"

#include <cstdio>

namespace tw {

std::string Quoted(std::string_view text) {
  std::string out = "'";
  const size_t shown = text.size() > kMaxQuoted ? kMaxQuoted : text.size();
  for (size_t i = 0; i < shown; ++i) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed and be escaped
    // as control bytes; as it is, UTF-8 text passes through unchanged.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0) out += "<NUL>";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\'' || c == '\\') (out += '\\') += char(c);
    else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  out += "'";
  if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace tw
