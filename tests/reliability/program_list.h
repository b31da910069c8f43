// The programs of programs/programs.def, for the tests that run every one of them.
#pragma once

#include <string>
#include <vector>

#include "programs/program_list.h"

namespace tw::test {

inline const std::vector<std::string>& AllPrograms() {
  static const std::vector<std::string> programs = [] {
    std::vector<std::string> names;
    for (const ProgramListing& p : ProgramList()) names.push_back(p.name);
    return names;
  }();
  return programs;
}

// The programs that make frames from a stream of messages (a gate or a tick pacer).
inline const std::vector<std::string>& PacedPrograms() {
  static const std::vector<std::string> programs = [] {
    std::vector<std::string> names;
    for (const ProgramListing& p : ProgramList())
      if (p.paced) names.push_back(p.name);
    return names;
  }();
  return programs;
}

}  // namespace tw::test
