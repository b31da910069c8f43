/*
 * Builds two tables, each once on first use: the programs, copied from ProgramList(), and their
 * distinct groups, collected from Programs() in order of first appearance.
 */
#include "tools/gallery/program_table.h"

#include <algorithm>

#include "programs/program_list.h"

namespace gallery {

const std::vector<ProgramEntry>& Programs() {
  static const std::vector<ProgramEntry> programs = [] {
    std::vector<ProgramEntry> entries;
    // `executable` and `args` stay empty, so the program's own name applies.
    for (const ProgramListing& p : ProgramList()) entries.push_back({p.gallery, p.name});
    return entries;
  }();
  return programs;
}

const std::vector<std::string>& Groups() {
  static const std::vector<std::string> groups = [] {
    std::vector<std::string> order;
    for (const ProgramEntry& p : Programs())
      if (std::find(order.begin(), order.end(), p.group) == order.end()) order.push_back(p.group);
    return order;
  }();
  return groups;
}

}  // namespace gallery
