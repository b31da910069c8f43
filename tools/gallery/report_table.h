// What the gallery writes beside report.json and prints from it: report.csv (a row per program or
// family, the page table's columns) and the comparison with an older report (--baseline).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace gallery {

// A row per entry of report["programs"], written whole or not at all; false, with `error`, when the
// file cannot be written.
bool WriteCsv(const nlohmann::json& report, const std::string& path, std::string* error);

// Every counter of a program or family, and of a scaling point, that differs from `old`'s, and
// every CPU median outside the old interquartile range, a line each into `lines`. Returns the
// number of counters that changed, and in `compared` the number of entries both reports have.
// Entries only one report has are named, not counted.
int CompareWithBaseline(const nlohmann::json& now, const nlohmann::json& old, std::string* lines, int* compared);

// Reads a gallery report: false with the reason when the file is missing or is not one.
bool ReadReport(const std::string& path, nlohmann::json* report, std::string* error);

}  // namespace gallery
