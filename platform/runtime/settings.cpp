// settings: parsing of the TEXTWAYS_* variables. Unknown names and bad values are errors.
#include "runtime/settings.h"

#include "runtime/codepage.h"
#include "runtime/faults.h"
#include "runtime/quote.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "runtime/runtime_state.h"

extern char** environ;

namespace tw::settings {
namespace {

// The one object behind Get, Mutable and Load; platform::Reset assigns to the same one.
Settings& Current() { return runtime::State().settings; }

// Succeeds only if the whole text is one decimal number within min and max, both included. Empty
// text, a leading space or plus sign, and overflow all fail in from_chars; "24px" fails because
// parsing stops at the p. On failure *out is left as it was.
bool ParseInt(const std::string& text, long min, long max, long* out) {
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
  *out = value;
  return true;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets an empty text or a trailing separator still yield a last, empty part: "a, b,"
  // gives "a", "b" and "". When no separator is left, end is the text's size, so start moves one
  // past it and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.erase(part.begin());
    while (!part.empty() && part.back() == ' ') part.pop_back();
    parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// Writes each capability as soon as it is parsed, so a later item overrides an earlier one and an
// error leaves the earlier ones set. LoadFrom passes its local copy, which it drops on error.
bool ParseCaps(const std::string& value, Caps* caps, std::string* error) {
  for (const std::string& item : Split(value, ',')) {
    // Lets an empty value, a doubled comma or a trailing comma pass without an error.
    if (item.empty()) continue;
    size_t eq = item.find('=');
    if (eq == std::string::npos) {
      *error = "TEXTWAYS_CAPS: expected NAME=VALUE, got " + Quoted(item);
      return false;
    }
    // Split trims only the ends of an item, not the spaces around '='. "HAL = 0" therefore gives
    // the name "HAL " and is rejected as unknown.
    std::string name = item.substr(0, eq), text = item.substr(eq + 1);
    long number = 0;
    if (name == "MaxTextureWidth" || name == "MaxTextureHeight") {
      if (!ParseInt(text, 1, 1 << 16, &number)) {
        *error = "TEXTWAYS_CAPS: bad value " + Quoted(text) + " for " + name;
        return false;
      }
      (name == "MaxTextureWidth" ? caps->maxTextureWidth : caps->maxTextureHeight) = uint32_t(number);
    } else if (name == "HWTnL" || name == "HAL" || name == "D24S8") {
      if (!ParseInt(text, 0, 1, &number)) {
        *error = "TEXTWAYS_CAPS: bad value " + Quoted(text) + " for " + name + " (0 or 1)";
        return false;
      }
      bool on = number != 0;
      if (name == "HWTnL") caps->hwTnL = on;
      else if (name == "HAL") caps->hal = on;
      else caps->d24s8 = on;
    } else {
      *error = "TEXTWAYS_CAPS: unknown capability " + Quoted(name) +
               " (known: MaxTextureWidth, MaxTextureHeight, HWTnL, HAL, D24S8)";
      return false;
    }
  }
  return true;
}

bool ParseFaults(const std::string& value, std::vector<Fault>* faults, std::string* error) {
  const auto& known = KnownFaults();
  for (const std::string& item : Split(value, ',')) {
    if (item.empty()) continue;
    Fault fault;
    size_t at = item.find('@');
    // Without an '@', substr gets npos and takes the whole item. "Lock@3" gives the name "Lock"
    // and the call number 3.
    fault.name = item.substr(0, at);
    if (at != std::string::npos) {
      long nth = 0;
      // The lower bound is 1 because faults.cpp reads nth 0 as every call; the upper bound keeps
      // the number within uint32_t for the cast below.
      if (!ParseInt(item.substr(at + 1), 1, 1L << 30, &nth)) {
        *error = "TEXTWAYS_FAIL: bad call number in " + Quoted(item);
        return false;
      }
      fault.nth = uint32_t(nth);
    }
    // The name must match exactly, including case and any suffix such as ":D16".
    if (std::find(known.begin(), known.end(), fault.name) == known.end()) {
      *error = "TEXTWAYS_FAIL: unknown operation " + Quoted(fault.name);
      return false;
    }
    faults->push_back(fault);
  }
  return true;
}

// A value names a file when it is one line without ';' that does not start with a script command
// and has a '/' or a file extension (".txt", ".script").
bool LooksLikePath(const std::string& value) {
  // A semicolon or a newline marks the value as script text, whatever else it contains.
  if (value.empty() || value.find(';') != std::string::npos || value.find('\n') != std::string::npos) return false;
  static const char* const kCommands[] = {"wait", "move", "key", "invalidate", "cover", "uncover", "resize",
                                          "capture", "capture-window", "close", "repeat", "end", "#"};
  // Only the whole first word is compared with the commands: "move a/b" is script text despite its
  // slash, while "wait.txt" is not the word "wait" and counts as a path. A '#' needs no space
  // after it, so "#a/b" is script text too.
  std::string first = value.substr(0, value.find(' '));
  for (const char* command : kCommands)
    if (first == command || (first[0] == '#' && command[0] == '#')) return false;
  return value.find('/') != std::string::npos || value.ends_with(".txt") || value.ends_with(".script");
}

// False for a directory and for a path that stat cannot reach, so LoadFrom reports both as "no
// such file".
bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

const std::vector<std::string>& KnownFaults() { return faults::Names(); }

// Collects everything in a local Settings and copies it to *out only at the end, so a bad entry
// leaves *out untouched. Apart from the fault list, which grows, a repeated variable overwrites
// the earlier value.
bool LoadFrom(const std::vector<std::string>& environment, Settings* out, std::string* error) {
  Settings s;
  bool hostGiven = false, haveDisplay = false;
  for (const std::string& entry : environment) {
    size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    std::string name = entry.substr(0, eq), value = entry.substr(eq + 1);
    // Has to come before the prefix test below, which skips these two names. An empty value does
    // not count as a display.
    if ((name == "DISPLAY" || name == "WAYLAND_DISPLAY") && !value.empty()) haveDisplay = true;
    if (name.rfind("TEXTWAYS_", 0) != 0) continue;
    long number = 0;
    if (name == "TEXTWAYS_HOST") {
      if (value == "window") s.host = HostKind::Window;
      else if (value == "headless") s.host = HostKind::Headless;
      else {
        *error = "TEXTWAYS_HOST: bad value " + Quoted(value) + " (window or headless)";
        return false;
      }
      hostGiven = true;
    } else if (name == "TEXTWAYS_SCRIPT") {
      if (!LooksLikePath(value)) {
        // The script text is stored unparsed; its commands are not checked here.
        s.script = value;
      } else if (IsFile(value)) {
        s.scriptPath = value;
      } else {
        *error = "TEXTWAYS_SCRIPT: no such file " + Quoted(value);
        return false;
      }
    } else if (name == "TEXTWAYS_TRACE") {
      if (value.empty()) {
        *error = "TEXTWAYS_TRACE: empty file name";
        return false;
      }
      s.tracePath = value;
    } else if (name == "TEXTWAYS_COUNTERS") {
      if (value.empty()) {
        *error = "TEXTWAYS_COUNTERS: empty file name";
        return false;
      }
      s.countersPath = value;
    } else if (name == "TEXTWAYS_FAIL") {
      if (!ParseFaults(value, &s.faults, error)) return false;
    } else if (name == "TEXTWAYS_CAPS") {
      if (!ParseCaps(value, &s.caps, error)) return false;
    } else if (name == "TEXTWAYS_DPI") {
      if (!ParseInt(value, 24, 960, &number)) {
        *error = "TEXTWAYS_DPI: bad value " + Quoted(value) + " (24 to 960)";
        return false;
      }
      s.dpi = int(number);
    } else if (name == "TEXTWAYS_ACP") {
      if (!ParseInt(value, 1, 65535, &number)) {
        *error = "TEXTWAYS_ACP: bad value " + Quoted(value);
        return false;
      }
      // The range check comes first, so the number fits an int before it is looked up.
      if (!codepage::Supported(int(number))) {
        *error = "TEXTWAYS_ACP: unknown code page " + Quoted(value);
        return false;
      }
      s.acp = int(number);
    } else if (name == "TEXTWAYS_RASTER") {
      if (!d3d::raster::ParseOptions(value, &s.raster, error)) return false;
    } else if (name == "TEXTWAYS_SCREEN") {
      // "1024x768" splits at index 4 into 1024 and 768. A second 'x' stays in the height, so
      // "800x600x2" fails in ParseInt, as does a missing side.
      size_t x = value.find('x');
      long w = 0, h = 0;
      if (x == std::string::npos || !ParseInt(value.substr(0, x), 64, 8192, &w) ||
          !ParseInt(value.substr(x + 1), 64, 8192, &h)) {
        *error = "TEXTWAYS_SCREEN: bad value " + Quoted(value) + " (WxH, 64 to 8192)";
        return false;
      }
      s.screenWidth = int(w);
      s.screenHeight = int(h);
    } else {
      *error = "unknown setting " + Quoted(name) +
               " (known: TEXTWAYS_HOST, TEXTWAYS_SCRIPT, TEXTWAYS_TRACE, TEXTWAYS_COUNTERS, TEXTWAYS_FAIL, TEXTWAYS_CAPS, "
               "TEXTWAYS_DPI, TEXTWAYS_ACP, TEXTWAYS_SCREEN, TEXTWAYS_RASTER)";
      return false;
    }
  }
  // Decided after the loop because the display variables may come before or after TEXTWAYS_HOST in
  // the environment. A host given explicitly wins over what they suggest.
  if (!hostGiven) s.host = haveDisplay ? HostKind::Window : HostKind::Headless;
  *out = s;
  return true;
}

// Replaces the settings in force only after the whole environment has parsed, so on an error the
// old ones stay. The caller's *out and the settings in force are separate copies afterwards.
bool Load(Settings* out, std::string* error) {
  std::vector<std::string> environment;
  // The environment array ends with a null pointer, and environ itself may be null, for example
  // after clearenv.
  for (char** e = environ; e && *e; ++e) environment.emplace_back(*e);
  if (!LoadFrom(environment, out, error)) return false;
  Current() = *out;
  return true;
}

// Returns a reference to the live object, so a caller that keeps it sees later changes made by
// Load, Mutable or platform::Reset.
const Settings& Get() { return Current(); }
Settings& Mutable() { return Current(); }

}  // namespace tw::settings
