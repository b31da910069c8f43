// TEXTWAYS_RASTER parsing; see options.h.
#include "d3d9/raster/options.h"

#include <charconv>

#include "d3d9/raster/plan.h"
#include "d3d9/raster/row_bands.h"

namespace tw::d3d::raster {
namespace {

constexpr const char* kSetting = "TEXTWAYS_RASTER";

// Strips spaces only; a tab stays part of the name or value.
std::string Trim(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// At most 40 bytes of what was given, quoted, its unprintable bytes as \xNN.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (size_t i = 0; i < s.size() && i < 40; ++i) {
    // Unsigned, so bytes from 0x80 up don't become negative indexes into hex. The quote character
    // is escaped too, as \x27, so it can't seem to end the quoted text.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7F && c != '\'') {
      out += char(c);
    } else {
      const char* hex = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (s.size() > 40) out += "...";
  return out + "'";
}

// Returns false so that a caller can report and leave in one return statement.
bool Fail(std::string* error, const std::string& message) {
  *error = std::string(kSetting) + ": " + message;
  return false;
}

}  // namespace

// Items collect in a local Options that is copied to *out only at the end, so a failed parse
// leaves *out untouched.
bool ParseOptions(const std::string& text, Options* out, std::string* error) {
  Options o;
  // Names are kept between commas, as in ",Threads,Isa,", so a search matches whole names only; a
  // name can't hold a comma itself, since items are split there.
  std::string seen = ",";
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = Trim(text.substr(start, end - start));
    start = end + 1;
    // Empty items are skipped, so an empty text or a trailing comma is accepted.
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return Fail(error, "expected NAME=VALUE, got " + Quote(item));
    const std::string name = Trim(item.substr(0, eq)), value = Trim(item.substr(eq + 1));
    if (seen.find("," + name + ",") != std::string::npos) return Fail(error, Quote(name) + " given twice");
    seen += name + ",";
    Shortcut shortcut;
    if (name == "Threads") {
      int n = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // Comparing end rejects trailing characters such as "4x"; ec catches an empty value or one
      // too large for int.
      if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > 64)
        return Fail(error, "bad value " + Quote(value) + " for Threads (1 to 64)");
      o.threads = n;
    } else if (name == "Isa") {
      if (value == "AVX2") o.isa = Isa::Avx2;
      else if (value == "SSE2") o.isa = Isa::Sse2;
      else if (value == "scalar") o.isa = Isa::Scalar;
      else return Fail(error, "bad value " + Quote(value) + " for Isa (AVX2, SSE2 or scalar)");
      // Relies on Isa's enumerators rising with the level.
      if (o.isa > MachineIsa())
        return Fail(error, std::string("Isa=") + IsaName(o.isa) + ": this processor runs at most " + IsaName(MachineIsa()));
      o.isaGiven = true;
    } else if (name == "General" || ShortcutByName(name, &shortcut)) {
      if (value != "0" && value != "1") return Fail(error, "bad value " + Quote(value) + " for " + name + " (0 or 1)");
      // General=0 is recorded as given and still reaches ForceGeneralPlan, whereas NAME=1 for a
      // shortcut leaves no trace in o.
      if (name == "General") o.generalGiven = true, o.general = value == "1";
      else if (value == "0") o.off |= Bit(shortcut);
    } else {
      return Fail(error, "unknown option " + Quote(name) + " (known: Threads, Isa, General, " + ShortcutNames() + ")");
    }
  }
  *out = o;
  return true;
}

void ApplyOptions(const Options& o) {
  // Zero can only mean that Threads was absent, since the parser refuses it as a value.
  if (o.threads > 0) RequestRasterThreads(o.threads);
  if (o.isaGiven) LimitIsa(o.isa);
  if (o.generalGiven) ForceGeneralPlan(o.general);
  // The call passes the complement: every shortcut bit except those in off.
  if (o.off) EnableShortcuts(kAllShortcuts & ~o.off);
}

}  // namespace tw::d3d::raster
