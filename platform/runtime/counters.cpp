#include "runtime/counters.h"

#include <cstdio>

namespace tw::counters {
namespace {

struct Log {
  Counters counters;
  Counters atLastDispatch;
  FILE* file = nullptr;
  bool failed = false;
};
Log& State() {
  static Log log;
  return log;
}

}  // namespace

const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      {"draws", &Counters::draws},
      {"primitives", &Counters::primitives},
      {"vertices", &Counters::vertices},
      {"stateChanges", &Counters::stateChanges},
      {"textureCreations", &Counters::textureCreations},
      {"uploadBytes", &Counters::uploadBytes},
      {"pixelsShaded", &Counters::pixelsShaded},
      {"pixelsWritten", &Counters::pixelsWritten},
      {"texelsFetched", &Counters::texelsFetched},
      {"clears", &Counters::clears},
      {"presents", &Counters::presents},
      {"glyphsRasterized", &Counters::glyphsRasterized},
      {"glyphsCached", &Counters::glyphsCached},
      {"gdiPixelsBlitted", &Counters::gdiPixelsBlitted},
      {"textCalls", &Counters::textCalls},
      {"gdiDraws", &Counters::gdiDraws},
  };
  return fields;
}

Counters Counters::operator-(const Counters& earlier) const {
  Counters d;
  for (const Field& f : Fields()) d.*f.member = this->*f.member - earlier.*f.member;
  return d;
}

bool Counters::MarksFrame() const { return draws || presents || textCalls || gdiDraws; }

Counters& Current() { return State().counters; }

void Reset() {
  State().counters = Counters();
  State().atLastDispatch = Counters();
}

bool Open(const std::string& path) {
  Log& log = State();
  if (log.file) std::fclose(log.file);
  log.file = nullptr;
  log.failed = false;
  if (path.empty()) return true;
  log.file = std::fopen(path.c_str(), "w");
  log.atLastDispatch = log.counters;
  return log.file != nullptr;
}

bool Logging() { return State().file != nullptr; }

std::string FormatLine(int64_t cpuMicroseconds, const Counters& delta) {
  std::string line = "frame cpu-us=" + std::to_string(cpuMicroseconds);
  for (const Field& f : Fields()) line += std::string(" ") + f.name + "=" + std::to_string(delta.*f.member);
  return line;
}

void EndDispatch(int64_t cpuMicroseconds) {
  Log& log = State();
  if (!log.file) return;
  const Counters delta = log.counters - log.atLastDispatch;
  log.atLastDispatch = log.counters;
  if (!delta.MarksFrame()) return;
  const std::string line = FormatLine(cpuMicroseconds, delta) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), log.file) != line.size()) log.failed = true;
}

bool Close() {
  Log& log = State();
  if (!log.file) return true;
  bool ok = !log.failed && std::fflush(log.file) == 0;
  ok = std::fclose(log.file) == 0 && ok;
  log.file = nullptr;
  return ok;
}

}  // namespace tw::counters
