// harness_report: what the harness was asked to do and could not do (a capture that was not
// written, script commands left when the window closed, a trace that was not written, a command
// that ran out of memory). The process entry ends with exit code 3 and one line from Summary() when
// there is anything here.
#pragma once

#include <string>
#include <vector>

namespace tw::host {

void ReportProblem(std::string what);
// A script command that could not be carried out for lack of memory; allocates nothing.
void ReportOutOfMemory(int scriptLine) noexcept;
bool AnyProblem();
// One line: the first problem, and how many more there were.
std::string Summary();
void ClearProblems();  // tests

}  // namespace tw::host
