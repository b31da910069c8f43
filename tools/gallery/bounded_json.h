// bounded_json: a JSON text read only when its nesting stays within a limit, so that a hostile
// file cannot exhaust the stack of whatever walks the value afterwards (copying, printing,
// destroying it). The depth is checked in a first, flat pass over the text.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace gallery {

// Parses `text` into `out`; false with `why` set when it is not JSON or nests deeper than `maxDepth`
// arrays and objects.
bool ParseBounded(std::string_view text, int maxDepth, nlohmann::json* out, std::string* why);

}  // namespace gallery
