// linebreak: where a line of text may break, by ICU's line-break iterator (UAX #14): after spaces
// in Latin and Korean text, between most characters in Japanese.
#pragma once

#include <string_view>
#include <vector>

namespace tw::text {

// Offsets (UTF-16 code units, ascending, each in 1..text.size()) after which a line may end;
// the last one is text.size() when the text is not empty.
std::vector<size_t> LineBreakOpportunities(std::u16string_view text);

}  // namespace tw::text
