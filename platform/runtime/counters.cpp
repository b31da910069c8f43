/*
 * Keeps the cost counters and logs a line for each dispatch that drew or presented. EndDispatch
 * subtracts the snapshot of the previous dispatch from the running totals, moves the snapshot on
 * and formats the difference; the Fields table drives both the subtraction and the line. The first
 * write error stays in the log state, from which Close takes its result and Problem its message.
 */
#include "runtime/counters.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "runtime/atomic_file.h"
#include "runtime/quote.h"

namespace tw::counters {

// Constant-initialized (every field is a zeroed integer), so it is there before any constructor runs.
constinit Counters detail::current;
namespace {

struct Log {
  // A reference, so that Reset, assigning through it, zeroes the same object the layers bump.
  Counters& counters = detail::current;
  Counters atLastDispatch;
  FILE* file = nullptr;
  std::string path;
  int writeError = 0;  // the first failed write's errno
};
Log& State() {
  static Log log;
  return log;
}

}  // namespace

// A counter left out of this table would be missing from the log line and stay zero in every
// difference.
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
      {"gdiPixelsFilled", &Counters::gdiPixelsFilled},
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


void Reset() {
  State().counters = Counters();
  State().atLastDispatch = Counters();
}

bool Open(const std::string& path) {
  Log& log = State();
  if (log.file) std::fclose(log.file);
  log.file = nullptr;
  log.writeError = 0;
  log.path = path;
  if (path.empty()) return true;
  log.file = files::OpenForWriting(path);
  // Work done before the log was opened is kept out of its first line.
  log.atLastDispatch = log.counters;
  return log.file != nullptr;
}

bool Logging() { return State().file != nullptr; }

namespace {
// Writes the line into buf (large enough for every field at its widest); returns its length.
size_t Format(char* buf, size_t size, int64_t cpuMicroseconds, const Counters& delta) {
  char* at = buf;
  char* end = buf + size;
  auto put = [&](const char* text) {
    while (*text && at < end) *at++ = *text++;
  };
  put("frame cpu-us=");
  at = std::to_chars(at, end, cpuMicroseconds).ptr;
  for (const Field& f : Fields()) {
    put(" ");
    put(f.name);
    put("=");
    at = std::to_chars(at, end, delta.*f.member).ptr;
  }
  return size_t(at - buf);
}
constexpr size_t kLineSize = 512;
}  // namespace

void EndDispatch(int64_t cpuMicroseconds) {
  Log& log = State();
  if (!log.file) return;
  const Counters delta = log.counters - log.atLastDispatch;
  // The snapshot moves on before the frame test, so work in a dispatch without a frame is not
  // charged to the next one: 4096 bytes uploaded without a draw appear in no line.
  log.atLastDispatch = log.counters;
  if (!delta.MarksFrame()) return;
  char line[kLineSize];
  // One byte is held back for the newline.
  size_t n = Format(line, sizeof line - 1, cpuMicroseconds, delta);
  line[n++] = '\n';
  errno = 0;
  if (std::fwrite(line, 1, n, log.file) != n && !log.writeError) log.writeError = errno ? errno : EIO;
}

bool Close() {
  Log& log = State();
  // A repeated Close gives the first one's answer, since writeError outlives the file.
  if (!log.file) return log.writeError == 0;
  errno = 0;
  if ((std::fflush(log.file) != 0 || std::ferror(log.file)) && !log.writeError) log.writeError = errno ? errno : EIO;
  errno = 0;
  // The file is closed even after a failed flush, and the earlier error is the one kept.
  if (std::fclose(log.file) != 0 && !log.writeError) log.writeError = errno ? errno : EIO;
  log.file = nullptr;
  return log.writeError == 0;
}

std::string Problem() {
  const Log& log = State();
  if (!log.writeError) return "";
  return "TEXTWAYS_COUNTERS: cannot write " + Quoted(log.path) + ": " + files::Reason(log.writeError);
}

}  // namespace tw::counters
