// report.json, from what each program's run gave.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/gallery/program_table.h"
#include "tools/gallery/trace_stats.h"
#include "tools/runner/runner.h"

namespace gallery {

struct ProgramResult {
  const ProgramEntry* entry = nullptr;
  bool ok = false;
  std::string failure;         // why it did not run, when !ok
  tw::runner::RunOutcome run;
  TraceStats trace;
  long costMicroseconds = -1;  // median CPU time per settled frame
  std::map<std::string, double> callsPerFrame;
  std::string picture;         // file names inside the output folder
  std::string wireframePicture;
  std::string cropPicture;
  std::string traceFile;
};

bool WriteJson(const std::string& path, const std::vector<ProgramResult>& results);

}  // namespace gallery
