/*
 * Parses JSON in two passes over the same text. The first feeds DepthCheck, which keeps only a
 * depth counter and can stop the parser; the second builds the value once the depth is known to
 * fit. If the first pass fails, the output value is left untouched.
 */
#include "tools/gallery/bounded_json.h"

namespace gallery {
namespace {

// Counts the depth of arrays and objects and stops the parse past the limit; keeps nothing.
struct DepthCheck : nlohmann::json_sax<nlohmann::json> {
  explicit DepthCheck(int limit) : limit(limit) {}
  int limit, depth = 0;
  // Tells a stop at the limit from a syntax error, since sax_parse returns false for both.
  bool tooDeep = false;

  bool Enter() {
    // With limit 1, the text [[1]] stops at its second bracket, where depth becomes 2. Plain
    // values add no depth.
    if (++depth <= limit) return true;
    tooDeep = true;
    return false;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth, true; }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return --depth, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

bool ParseBounded(std::string_view text, int maxDepth, nlohmann::json* out, std::string* why) {
  DepthCheck check(maxDepth);
  // The last argument turns off the check for text after the first value, so "{} x" passes here
  // and is refused by the second parse, which yields a discarded value.
  const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &check, nlohmann::json::input_format_t::json, false);
  if (!ok) {
    *why = check.tooDeep ? "it nests deeper than " + std::to_string(maxDepth) + " levels" : "it is not JSON";
    return false;
  }
  *out = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (out->is_discarded()) {
    *why = "it is not JSON";
    return false;
  }
  return true;
}

}  // namespace gallery
