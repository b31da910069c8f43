/*
 * Builds report.json in memory from the results of the runs and hands it over in a single write.
 * Programs keep the order they came in, while the ranking is a separate list, worked out from the
 * same results, that refers to them by name. A missing cost, picture or baseline goes out as null,
 * so a reader can tell it from a measured zero. The key strings are a contract: report_table.cpp
 * looks them up by name and treats an absent one as null, so a renamed key leaves empty CSV cells
 * and skipped comparisons, not an error.
 */
#include "tools/gallery/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "runtime/atomic_file.h"

namespace gallery {
namespace {

nlohmann::json CountsJson(const CallCounts& c) {
  return {{"gdi", c.gdi}, {"d3d9", c.d3d9}, {"d3dx", c.d3dx}, {"locks", c.locks}, {"draws", c.draws},
          {"textureCreations", c.textureCreations}};
}

// Keeps two decimals: 3.14159 becomes 3.14. CompareWithBaseline reads these rounded figures, so a
// counter change that rounds to the same hundredth never shows up there.
double Rounded(double v) { return std::round(v * 100) / 100; }

nlohmann::json FitJson(const LinearFit& fit) {
  if (!fit.valid) return nullptr;
  return {{"fixed", Rounded(fit.fixed)}, {"perGlyph", std::round(fit.perGlyph * 10000) / 10000}};
}

// The comparison table's group a scaling family sweeps (programs/programs.def's groups).
std::string FamilyGroup(const std::string& family) {
  static const std::map<std::string, std::string> groups = {
      {"gdi-window", "GDI in the window"},
      {"dib-quad", "DIB through a colour key, one quad"},
      {"dib-glyph-quads", "DIB through a colour key, a quad per glyph"},
      {"atlas", "Glyph atlas"},
      {"fontobj", "D3DX font object"},
      {"fontobj-sprite", "D3DX font object, through a sprite"}};
  auto it = groups.find(family);
  // A family the map does not know forms a group under its own name.
  return it == groups.end() ? family : it->second;
}

nlohmann::json ScalingJson(const ScalingFamily& family) {
  nlohmann::json points = nlohmann::json::array();
  for (const ScalingPoint& point : family.points) {
    // Starts as an object so that a point without counters gives {} and not null. CompareOne
    // reports the old counters as gone for {}, but skips the counter comparison altogether for
    // null.
    nlohmann::json counters = nlohmann::json::object();
    for (const auto& [key, value] : point.counters) counters[key] = Rounded(value);
    points.push_back({{"glyphs", point.glyphs},
                      {"cpuMicroseconds", Rounded(point.cpuMicroseconds)},
                      {"spread", {{"lowerQuartile", Rounded(point.lowerQuartile)},
                                  {"upperQuartile", Rounded(point.upperQuartile)}}},
                      {"counters", counters}});
  }
  nlohmann::json counterFits = nlohmann::json::object();
  for (const auto& [key, fit] : family.counters) counterFits[key] = FitJson(fit);
  nlohmann::json j = {{"family", family.name},
                      {"group", FamilyGroup(family.name)},
                      {"technique", family.description},
                      {"ok", family.ok},
                      {"points", points},
                      {"fit", {{"cpuMicroseconds", FitJson(family.cpu)}, {"counters", counterFits}}}};
  if (!family.ok) j["failure"] = family.failure;
  return j;
}

// Coverage errors are fractions from 0 to 1, hence four decimals: 0.02344 is written as 0.0234,
// where two decimals would leave 0.02.
nlohmann::json LinesJson(const std::vector<LineQuality>& lines) {
  nlohmann::json out = nlohmann::json::array();
  for (const LineQuality& l : lines)
    out.push_back({{"text", l.text},
                   {"calls", l.calls},
                   {"box", {l.boxX, l.boxY, l.boxWidth, l.boxHeight}},
                   {"coverageError", std::round(l.coverageError * 10000) / 10000},
                   {"fringePixels", l.fringePixels}});
  return out;
}

}  // namespace

// The entries point into `results`, which must outlive the returned list and must not be resized
// meanwhile.
std::vector<RankEntry> Rank(const std::vector<ProgramResult>& results) {
  std::vector<RankEntry> ranked;
  for (const ProgramResult& r : results) ranked.push_back({&r, 0, {}});
  auto measured = [](const ProgramResult* r) { return r->ok && r->cost.valid; };
  // The stable sort keeps programs with equal medians, and the unmeasured ones at the end, in
  // their input order.
  std::stable_sort(ranked.begin(), ranked.end(), [&](const RankEntry& a, const RankEntry& b) {
    if (measured(a.result) != measured(b.result)) return measured(a.result);
    // Two unmeasured programs compare as equal, without reading their medians. The sort needs
    // this: neither may come before the other.
    return measured(a.result) && a.result->cost.median < b.result->cost.median;
  });
  int place = 0;
  for (RankEntry& e : ranked) {
    if (!measured(e.result)) continue;
    // Places run 1, 2, 3 without gaps or sharing, even among tied programs; a tie shows only in
    // tiedWith.
    e.rank = ++place;
    for (const RankEntry& other : ranked) {
      if (&other == &e || !measured(other.result)) continue;
      const CostSpread &a = e.result->cost, &b = other.result->cost;
      // The ends are inclusive: 10 to 14 ties with 14 to 20, but not with 15 to 20. Ties hold both
      // ways but do not chain: with 10 to 14, 13 to 18 and 17 to 22, the middle program ties with
      // both others, which do not tie with each other.
      if (a.lowerQuartile <= b.upperQuartile && b.lowerQuartile <= a.upperQuartile)
        e.tiedWith.push_back(other.result->entry->name);
    }
  }
  return ranked;
}

bool WriteJson(const std::string& path, const std::vector<ProgramResult>& results,
               const std::vector<ScalingFamily>& scaling, long baselineKb, int runs, std::string* error) {
  nlohmann::json programs = nlohmann::json::array();
  for (const ProgramResult& r : results) {
    const bool measured = r.ok && r.cost.valid;
    nlohmann::json perFrame = nullptr;
    if (r.ok && !r.perFrame.empty()) {
      perFrame = nlohmann::json::object();
      for (const auto& [key, value] : r.perFrame) perFrame[key] = Rounded(value);
    }
    // Both arms of each conditional are wrapped in nlohmann::json because the operator needs one
    // common type. Memory growth needs two positive readings: a peak of 5200 over a baseline of
    // 4000 gives 1200, while the default baseline of -1 gives null. `entry` is dereferenced
    // unchecked, so each result must have it set.
    nlohmann::json p = {
        {"name", r.entry->name},
        {"group", r.entry->group},
        {"technique", r.entry->technique},
        {"ok", r.ok},
        {"exitCode", r.run.exitCode},
        {"picture", r.picture.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.picture)},
        {"crop", r.cropPicture.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.cropPicture)},
        {"cropBox", r.cropPicture.empty() ? nlohmann::json(nullptr)
                                          : nlohmann::json({r.textBox.x, r.textBox.y, r.textBox.width, r.textBox.height})},
        {"trace", r.traceFile.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.traceFile)},
        {"frames", r.trace.frames.size()},
        {"measuringRuns", r.measuringRuns},
        {"measuredFrames", measured ? nlohmann::json(r.cost.frames) : nlohmann::json(nullptr)},
        {"frameCostMicroseconds", measured ? nlohmann::json(Rounded(r.cost.median)) : nlohmann::json(nullptr)},
        {"frameCostSpread", measured ? nlohmann::json({{"lowerQuartile", Rounded(r.cost.lowerQuartile)},
                                                       {"upperQuartile", Rounded(r.cost.upperQuartile)}})
                                     : nlohmann::json(nullptr)},
        {"perFrame", perFrame},
        {"callsPerFrame", r.ok ? nlohmann::json(r.callsPerFrame) : nlohmann::json(nullptr)},
        {"calls", CountsJson(r.trace.total)},
        {"frameCalls", r.frameCalls.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.frameCalls)},
        {"peakMemoryKb", r.run.peakMemoryKb},
        {"memoryGrowthKb", baselineKb > 0 && r.run.peakMemoryKb > 0 ? nlohmann::json(r.run.peakMemoryKb - baselineKb)
                                                                    : nlohmann::json(nullptr)},
        {"liveGdiAtExit", r.trace.liveGdiAtExit},
        {"liveComAtExit", r.trace.liveComAtExit},
    };
    if (r.quality.valid) {
      const TextQuality& q = r.quality;
      // Braced lists of plain numbers, such as the box and the offset, become JSON arrays; a list
      // of pairs that each start with a string becomes an object. A call count of -1, meaning a
      // listed text's reference, is written as null.
      p["quality"] = {{"coverageError", std::round(q.coverageError * 10000) / 10000},
                      {"fringePixels", q.fringePixels},
                      {"inkPixels", q.inkPixels},
                      {"referenceInkPixels", q.referenceInkPixels},
                      {"box", {q.boxX, q.boxY, q.boxWidth, q.boxHeight}},
                      {"referenceOffset", {q.offsetX, q.offsetY}},
                      {"reference", r.referencePicture},
                      {"source", q.source},
                      {"mode", q.mode},
                      {"textCalls", q.calls >= 0 ? nlohmann::json(q.calls) : nlohmann::json(nullptr)},
                      {"lines", LinesJson(q.lines)},
                      {"second", q.secondMode.empty()
                                     ? nlohmann::json(nullptr)
                                     : nlohmann::json({{"mode", q.secondMode},
                                                       {"coverageError", std::round(q.secondCoverageError * 10000) / 10000},
                                                       {"reference", r.secondReferencePicture}})}};
    } else {
      p["quality"] = nullptr;
      if (!r.quality.note.empty()) p["qualityNote"] = r.quality.note;
    }
    if (!r.ok) {
      // Joins the two texts, so "exit code 2" with the stderr "no font" reads "exit code 2: no
      // font". Both keys are left out for a program that succeeded.
      p["failure"] = r.errorText.empty() ? r.failure : r.failure + ": " + r.errorText;
      p["stderr"] = r.errorText;
    }
    if (!r.wireframePicture.empty()) p["wireframePicture"] = r.wireframePicture;
    programs.push_back(std::move(p));
  }
  nlohmann::json ranking = nlohmann::json::array();
  for (const RankEntry& e : Rank(results)) {
    nlohmann::json entry = {{"name", e.result->entry->name}, {"failed", e.rank == 0}};
    // Rank 0 is internal to RankEntry and goes out as null, so that a reader sorting by rank does
    // not take it for first place.
    entry["rank"] = e.rank ? nlohmann::json(e.rank) : nlohmann::json(nullptr);
    entry["tiedWith"] = e.tiedWith;
    ranking.push_back(std::move(entry));
  }
  nlohmann::json families = nlohmann::json::array();
  for (const ScalingFamily& family : scaling) families.push_back(ScalingJson(family));
  nlohmann::json report{{"programs", programs}, {"ranking", ranking}, {"scaling", families}};
  report["platformBaselineKb"] = baselineKb > 0 ? nlohmann::json(baselineKb) : nlohmann::json(nullptr);
  report["measuringRuns"] = runs;
  // `error` is null by default; a throwaway string then takes the message, so the writer gets a
  // valid pointer either way.
  std::string ignored;
  // With the library's default strict handler, dump would throw on the first invalid byte, and one
  // program's stderr would cost the whole report.
  return tw::files::WriteWholeFile(path, report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                                   error ? error : &ignored);
}

}  // namespace gallery
