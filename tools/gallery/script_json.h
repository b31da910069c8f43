// script_json: JSON text for a <script> element of a page. Inside a script the HTML parser ends the
// element at "</script" and, after "<!--", treats "<script" and "</script" specially; JSON never
// needs a raw '<', '>' or '&' (they occur only inside strings), so each is written as a \u escape,
// as are U+2028 and U+2029 (line breaks to a script). Whatever strings the value holds, the element
// then holds exactly the value. Bytes that are not UTF-8 become U+FFFD rather than an exception.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace gallery {

std::string ScriptJson(const nlohmann::json& value);

}  // namespace gallery
