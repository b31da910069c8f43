/*
 * Flattens a gallery report into CSV and compares two such reports, working on untyped JSON
 * throughout. Lookups go through one helper that answers null for a missing key or a non-object,
 * so a report with a different layout yields empty cells or skipped comparisons instead of
 * exceptions. The comparison indexes the entries of both reports by name, pairs them up and
 * appends its findings to the caller's string. The index holds pointers into the reports, so both
 * must stay alive and unchanged while it runs.
 */
#include "tools/gallery/report_table.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "runtime/atomic_file.h"
#include "runtime/quote.h"
#include "tools/gallery/bounded_json.h"
#include "tools/gallery/path_guard.h"

namespace gallery {
namespace {

// Quotes a field only if it holds a comma, a quote or a line break, and doubles inner quotes:
// a,"b" becomes "a,""b""".
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A value that is not a number gives an empty cell, which keeps "not measured" apart from 0.
// Fifteen digits print 0.1 as 0.1 and keep large byte counts whole, where six would turn 12345678
// into 1.23457e+07.
std::string Number(const nlohmann::json& v) {
  if (!v.is_number()) return "";
  const double d = v.get<double>();
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", d);
  return text;
}

// Returns a reference into `object`, or to one shared null, so calls can be nested without checks
// in between. Do not pass a temporary whose result is kept: the reference would dangle.
const nlohmann::json& At(const nlohmann::json& object, const char* key) {
  static const nlohmann::json none;
  if (!object.is_object()) return none;
  auto it = object.find(key);
  return it == object.end() ? none : *it;
}

std::string Text(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : ""; }

// name -> program entry, of every well-formed entry.
std::map<std::string, const nlohmann::json*> ByName(const nlohmann::json& report, const char* list, const char* key) {
  std::map<std::string, const nlohmann::json*> out;
  const nlohmann::json& entries = At(report, list);
  if (!entries.is_array()) return out;
  // Entries without a string under `key` are passed over, and of two with the same name the later
  // one wins. The map sorts by name, so the comparison's lines come in name order, not report
  // order.
  for (const nlohmann::json& e : entries)
    if (At(e, key).is_string()) out[At(e, key).get<std::string>()] = &e;
  return out;
}

// Six digits are for the printed lines only; comparisons use the full doubles.
std::string Figure(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// Compares counters and the CPU figure of one entry; appends lines, returns the changed counters.
int CompareOne(const std::string& what, const nlohmann::json& counters, const nlohmann::json& oldCounters,
               const nlohmann::json& cpu, const nlohmann::json& oldLow, const nlohmann::json& oldHigh,
               std::string* lines) {
  int changed = 0;
  // Both sides must have counters. A failed program has null here, so its counters are not all
  // reported as gone.
  if (counters.is_object() && oldCounters.is_object()) {
    for (const auto& [key, value] : counters.items()) {
      const nlohmann::json& before = At(oldCounters, key.c_str());
      // A counter the old report lacks is passed over here, neither printed nor counted.
      if (!value.is_number() || !before.is_number()) continue;
      const double a = value.get<double>(), b = before.get<double>();
      // The tolerance is relative, with a floor for small values: an old value of 2000000 allows a
      // difference of 0.002, and anything up to 1 allows 1e-9. This absorbs floating-point noise
      // but no real change.
      if (std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b))) continue;
      *lines += what + ": counter " + key + " changed from " + Figure(b) + " to " + Figure(a) + "\n";
      ++changed;
    }
    // The first loop sees only the present keys, so this second pass finds those that have
    // disappeared.
    for (const auto& [key, value] : oldCounters.items())
      if (!counters.contains(key) && value.is_number()) {
        *lines += what + ": counter " + key + " is gone (was " + Figure(value.get<double>()) + ")\n";
        ++changed;
      }
  }
  // Timing varies between runs, so a CPU figure outside the range adds a line but does not raise
  // the returned count. The ends belong to the range: with 10 to 14, a median of 14 is silent and
  // 14.2 is printed.
  if (cpu.is_number() && oldLow.is_number() && oldHigh.is_number()) {
    const double v = cpu.get<double>(), lo = oldLow.get<double>(), hi = oldHigh.get<double>();
    if (v < lo || v > hi)
      *lines += what + ": CPU " + Figure(v) + " us a frame, outside the old spread " + Figure(lo) + " to " +
                Figure(hi) + "\n";
  }
  return changed;
}

}  // namespace

bool WriteCsv(const nlohmann::json& report, const std::string& path, std::string* error) {
  std::ostringstream out;
  // The column names must stay in the same order as the cells of `row` below; nothing checks that
  // they match.
  out << "name,group,ok,cpu_us_median,cpu_us_q1,cpu_us_q3,draws,upload_bytes,pixels_shaded,coverage_error,"
         "fringe_pixels,peak_memory_kb,characters_from_fallback,characters_missing\r\n";
  const nlohmann::json& programs = At(report, "programs");
  if (programs.is_array()) {
    for (const nlohmann::json& p : programs) {
      const nlohmann::json& perFrame = At(p, "perFrame");
      const nlohmann::json& spread = At(p, "frameCostSpread");
      const nlohmann::json& quality = At(p, "quality");
      const nlohmann::json& coverage = At(p, "characters");
      // A list's length, or an empty cell when there is no list, so 0 means that the list was
      // there and empty.
      auto count = [&](const char* key) {
        const nlohmann::json& list = At(coverage, key);
        return list.is_array() ? std::to_string(list.size()) : std::string();
      };
      const std::vector<std::string> row = {Text(At(p, "name")), Text(At(p, "group")),
                                            At(p, "ok").is_boolean() ? (At(p, "ok").get<bool>() ? "1" : "0") : "",
                                            Number(At(p, "frameCostMicroseconds")),
                                            Number(At(spread, "lowerQuartile")), Number(At(spread, "upperQuartile")),
                                            Number(At(perFrame, "draws")), Number(At(perFrame, "uploadBytes")),
                                            Number(At(perFrame, "pixelsShaded")), Number(At(quality, "coverageError")),
                                            Number(At(quality, "fringePixels")), Number(At(p, "peakMemoryKb")),
                                            count("fallback"), count("missing")};
      for (size_t i = 0; i < row.size(); ++i) out << (i ? "," : "") << Field(row[i]);
      out << "\r\n";
    }
  }
  return tw::files::WriteWholeFile(path, out.str(), error);
}

int CompareWithBaseline(const nlohmann::json& now, const nlohmann::json& old, std::string* lines, int* compared) {
  int changed = 0;
  *compared = 0;
  const auto oldPrograms = ByName(old, "programs", "name");
  const auto nowPrograms = ByName(now, "programs", "name");
  for (const auto& [name, p] : nowPrograms) {
    auto it = oldPrograms.find(name);
    if (it == oldPrograms.end()) {
      *lines += name + ": not in the baseline\n";
      continue;
    }
    const nlohmann::json& o = *it->second;
    ++*compared;
    // The present median is held against the old quartiles; the present spread plays no part.
    changed += CompareOne(name, At(*p, "perFrame"), At(o, "perFrame"), At(*p, "frameCostMicroseconds"),
                          At(At(o, "frameCostSpread"), "lowerQuartile"), At(At(o, "frameCostSpread"), "upperQuartile"),
                          lines);
  }
  for (const auto& [name, p] : oldPrograms)
    if (!nowPrograms.count(name)) *lines += name + ": in the baseline, not in this run\n";
  const auto oldFamilies = ByName(old, "scaling", "family");
  for (const auto& [name, f] : ByName(now, "scaling", "family")) {
    auto it = oldFamilies.find(name);
    if (it == oldFamilies.end()) continue;
    // A family counts once as compared, however many of its points find a partner.
    ++*compared;
    // Points are matched by glyph count, not by position: a sweep of 16, 64 and 256 against an old
    // one of 16 and 256 compares the first and the last. Both sides are read as double, so 64 and
    // 64.0 meet.
    std::map<double, const nlohmann::json*> oldPoints;
    const nlohmann::json& before = At(*it->second, "points");
    if (before.is_array())
      for (const nlohmann::json& point : before)
        if (At(point, "glyphs").is_number()) oldPoints[At(point, "glyphs").get<double>()] = &point;
    const nlohmann::json& points = At(*f, "points");
    if (!points.is_array()) continue;
    for (const nlohmann::json& point : points) {
      if (!At(point, "glyphs").is_number()) continue;
      auto op = oldPoints.find(At(point, "glyphs").get<double>());
      if (op == oldPoints.end()) continue;
      const std::string what = "scaling " + name + " at " + Figure(At(point, "glyphs").get<double>()) + " glyphs";
      changed += CompareOne(what, At(point, "counters"), At(*op->second, "counters"), At(point, "cpuMicroseconds"),
                            At(At(*op->second, "spread"), "lowerQuartile"),
                            At(At(*op->second, "spread"), "upperQuartile"), lines);
    }
  }
  return changed;
}

bool ReadReport(const std::string& path, nlohmann::json* report, std::string* error) {
  // Any file may be named: only a regular file of a bounded size is read (a device or a FIFO is
  // never waited on), and parsed to a bounded depth.
  constexpr size_t kReportCap = size_t(64) << 20;
  // What WriteJson builds nests seven deep (report, programs, program, quality, lines, line, box),
  // well within this.
  constexpr int kMaxNesting = 64;
  std::string text, why;
  switch (ReadRegularFile(path, kReportCap, &text, &why)) {
    case PathCheck::Missing: *error = "cannot read " + tw::Quoted(path) + ": no such file"; return false;
    case PathCheck::Refused: *error = "cannot read " + tw::Quoted(path) + ": " + why; return false;
    case PathCheck::Inside: break;
  }
  // The order matters: the shape is looked at only after parsing succeeded. Just the root and
  // "programs" are required, so a report without "scaling" is accepted and has no families to
  // compare. On false, `report` may already have been overwritten and must not be used.
  if (!ParseBounded(text, kMaxNesting, report, &why) || !report->is_object() || !At(*report, "programs").is_array()) {
    *error = tw::Quoted(path) + " is not a gallery report" + (why.empty() ? "" : ": " + why);
    return false;
  }
  return true;
}

}  // namespace gallery
