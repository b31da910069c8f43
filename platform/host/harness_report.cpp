#include "host/harness_report.h"

namespace tw::host {
namespace {
std::vector<std::string>& List() {
  static std::vector<std::string> problems;
  return problems;
}
}  // namespace

void ReportProblem(std::string what) { List().push_back(std::move(what)); }

const std::vector<std::string>& Problems() { return List(); }

std::string Summary() {
  const std::vector<std::string>& problems = List();
  if (problems.empty()) return "";
  std::string line = problems.front();
  if (problems.size() > 1)
    line += " (and " + std::to_string(problems.size() - 1) + " more problem" + (problems.size() > 2 ? "s" : "") + ")";
  return line;
}

void ClearProblems() { List().clear(); }

}  // namespace tw::host
