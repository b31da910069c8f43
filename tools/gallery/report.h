// report.json, from what each program's run gave.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/gallery/counter_log.h"
#include "tools/gallery/program_table.h"
#include "tools/gallery/quality.h"
#include "tools/gallery/inked_bounds.h"
#include "tools/gallery/scaling.h"
#include "tools/gallery/trace_stats.h"
#include "tools/runner/runner.h"

namespace gallery {

using tw::runner::RunHeadless;
using tw::runner::RunOptions;
using tw::runner::RunOutcome;

struct ProgramResult {
  const ProgramEntry* entry = nullptr;
  bool ok = false;
  std::string failure;         // how it failed ("exit code 2", "wrote no capture"), when !ok
  std::string errorText;       // its stderr, when it failed
  RunOutcome run;              // the traced run (pictures, calls)
  TraceStats trace;
  RunOutcome measureRun;       // the last run with the counters on and the trace off
  int measuringRuns = 0;       // measuring runs pooled
  long costMicroseconds = -1;  // median CPU time per settled frame of the measuring run
  CostSpread cost;             // the same with its quartiles
  std::map<std::string, double> perFrame;  // the platform's counters per settled frame
  std::map<std::string, double> callsPerFrame;
  std::vector<std::string> frameCalls;     // one settled frame's calls, from the trace
  TextQuality quality;                     // its text against the FreeType reference
  std::vector<TextCall> textCalls;         // the text calls of the frame the capture shows
  std::string referencePicture;            // the reference's crop, beside cropPicture
  std::string secondReferencePicture;      // the same in the second FreeType rendering mode
  std::string picture;         // file names inside the output folder
  std::string wireframePicture;
  std::string cropPicture;     // the text's inked bounds in the window picture, at 1x
  Box textBox;                 // where that crop lies in the window picture
  std::string traceFile;       // empty when the run left no trace
};

// The programs by median cost, cheapest first, failed ones last. A program ties with another when
// their interquartile ranges overlap.
struct RankEntry {
  const ProgramResult* result = nullptr;
  int rank = 0;                     // 1-based place; 0 for a failed program
  std::vector<std::string> tiedWith;
};
std::vector<RankEntry> Rank(const std::vector<ProgramResult>& results);

// Writes report.json whole or not at all; false with `error` ("cannot write: <reason>") when it
// could not be. Bytes of a program's stderr that are not UTF-8 are written as U+FFFD.
// `baselineKb`: the platform's own peak memory (-1 when not measured); `runs`: measuring runs asked.
bool WriteJson(const std::string& path, const std::vector<ProgramResult>& results,
               const std::vector<ScalingFamily>& scaling, long baselineKb = -1, int runs = 0,
               std::string* error = nullptr);

}  // namespace gallery
