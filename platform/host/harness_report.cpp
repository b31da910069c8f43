#include "host/harness_report.h"

#include <new>

namespace tw::host {
namespace {

struct Report {
  std::vector<std::string> problems;
  int outOfMemory = 0;       // problems that could not be kept, or commands that ran out of memory
  int outOfMemoryLine = 0;   // the script line of the first such command, 0 when none was named
  size_t outOfMemoryAt = 0;  // its place among `problems`
};

Report& TheReport() {
  static Report report;
  return report;
}

void CountOutOfMemory(int line) noexcept {
  Report& r = TheReport();
  if (r.outOfMemory++ == 0) {
    r.outOfMemoryLine = line;
    r.outOfMemoryAt = r.problems.size();
  }
}

}  // namespace

void ReportProblem(std::string what) {
  try {
    TheReport().problems.push_back(std::move(what));
  } catch (const std::bad_alloc&) {
    CountOutOfMemory(0);
  }
}

void ReportOutOfMemory(int scriptLine) noexcept { CountOutOfMemory(scriptLine); }

bool AnyProblem() { return !TheReport().problems.empty() || TheReport().outOfMemory > 0; }

std::string Summary() {
  const Report& r = TheReport();
  const size_t count = r.problems.size() + size_t(r.outOfMemory);
  if (count == 0) return "";
  std::string line;
  if (r.outOfMemory > 0 && r.outOfMemoryAt == 0)
    line = r.outOfMemoryLine > 0 ? "script line " + std::to_string(r.outOfMemoryLine) + ": out of memory"
                                 : "the harness ran out of memory";
  else
    line = r.problems.front();
  if (count > 1) line += " (and " + std::to_string(count - 1) + " more problem" + (count > 2 ? "s" : "") + ")";
  return line;
}

void ClearProblems() { TheReport() = Report(); }

}  // namespace tw::host
