/*
 * Turns the text of an input script into a flat list of commands and later plays them one by one
 * into the program. The text is cut into trimmed pieces that remember their line; a piece either
 * opens or closes a block, which copies commands already parsed, or becomes one command. Parsing
 * stops at the first bad piece and hands back a message, while failures to write a capture go to
 * the harness report and the script goes on.
 */
#include "host/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/harness_report.h"
#include "runtime/quote.h"
#include "runtime/settings.h"
#include "user/input.h"

namespace tw::host {
namespace {

// A repeat may not expand the script beyond this many commands.
constexpr size_t kMaxCommands = 1000000;

// Text of nothing but whitespace gives an empty string. The casts matter because std::isspace is
// undefined for negative char values.
std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Accepts a number only when it fills the whole text: '12x' stops short of the end, and '+12' does
// not start. A value too large for long shows up in ec, and *out keeps its old value on failure.
bool ParseNumber(const std::string& text, long min, long max, long* out) {
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
  *out = value;
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// One source line of the script, already split off from its neighbours.
struct Piece {
  std::string text;
  int line;
  int command;     // 1-based position within its line
  int commandsOnLine;
};

std::string Where(const Piece& piece) {
  std::string where = "script line " + std::to_string(piece.line);
  if (piece.commandsOnLine > 1) where += ", command " + std::to_string(piece.command);
  return where + ": " + Quoted(piece.text) + ": ";
}

// Parses one command (not repeat/end). Returns an empty string or the problem.
std::string ParseCommand(const std::vector<std::string>& w, Command* c) {
  const std::string& name = w[0];
  size_t args = w.size() - 1;
  long v[4] = {};
  // Checks the count, then each word against its own range. After a problem v may be partly filled
  // and still gets copied into *c, but ParseScript drops the command when the problem text is not
  // empty.
  auto numbers = [&](size_t count, const long (&min)[4], const long (&max)[4]) -> std::string {
    if (args != count) return "expected " + std::to_string(count) + " number" + (count == 1 ? "" : "s");
    for (size_t i = 0; i < count; ++i)
      if (!ParseNumber(w[i + 1], min[i], max[i], &v[i])) return "bad number " + Quoted(w[i + 1]);
    return "";
  };
  // With coordinates and sizes both held to a million, x + width and y + height in
  // PlayCommandOrThrow reach at most 2000000 and fit an int.
  constexpr long kBig = 1000000;
  if (name == "wait") {
    c->kind = CommandKind::Wait;
    // The upper limit is the largest signed 32-bit value, so a due time this far ahead still gives
    // a positive signed difference on a 32-bit clock.
    std::string p = numbers(1, {0}, {0x7fffffff});
    c->milliseconds = static_cast<uint32_t>(v[0]);
    return p;
  }
  if (name == "move") {
    c->kind = CommandKind::Move;
    std::string p = numbers(2, {-kBig, -kBig}, {kBig, kBig});
    c->x = int(v[0]);
    c->y = int(v[1]);
    return p;
  }
  if (name == "key") {
    c->kind = CommandKind::Key;
    if (args != 1) return "expected one key name";
    c->key = KeyFromName(w[1]);
    return c->key ? "" : "unknown key " + Quoted(w[1]) + " (Esc, F1 to F12, Space, Enter, A to Z, 0 to 9)";
  }
  if (name == "invalidate" || name == "cover") {
    c->kind = name == "cover" ? CommandKind::Cover : CommandKind::Invalidate;
    if (name == "invalidate" && args == 0) {
      c->wholeClient = true;
      return "";
    }
    std::string p = numbers(4, {-kBig, -kBig, 0, 0}, {kBig, kBig, kBig, kBig});
    c->x = int(v[0]);
    c->y = int(v[1]);
    c->width = int(v[2]);
    c->height = int(v[3]);
    return p;
  }
  if (name == "resize") {
    c->kind = CommandKind::Resize;
    std::string p = numbers(2, {1, 1}, {16384, 16384});
    c->width = int(v[0]);
    c->height = int(v[1]);
    return p;
  }
  if (name == "uncover" || name == "close") {
    c->kind = name == "close" ? CommandKind::Close : CommandKind::Uncover;
    return args == 0 ? "" : "takes no arguments";
  }
  if (name == "capture" || name == "capture-window") {
    c->kind = name == "capture" ? CommandKind::Capture : CommandKind::CaptureWindow;
    if (args != 1) return "expected one file name";
    c->file = w[1];
    return "";
  }
  return "unknown command " + Quoted(name);
}

struct Block {
  size_t start;  // index in the output of the block's first command
  long count;
  Piece piece;   // the repeat line, for a missing end
};

}  // namespace

// Tries the long names, then a single character, then F with a number. So 'F' alone is the letter,
// 'F5' gives VK_F1 + 4, and 'F13' is out of range and ends as 0.
UINT KeyFromName(std::string_view name) {
  if (EqualsNoCase(name, "Esc") || EqualsNoCase(name, "Escape")) return VK_ESCAPE;
  if (EqualsNoCase(name, "Space")) return VK_SPACE;
  if (EqualsNoCase(name, "Enter")) return VK_RETURN;
  if (name.size() == 1) {
    char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return static_cast<UINT>(ch);
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    long n = 0;
    if (ParseNumber(std::string(name.substr(1)), 1, 12, &n)) return static_cast<UINT>(VK_F1 + n - 1);
  }
  return 0;
}

// Works in two passes: the text is split into pieces, then the pieces run through a stack of open
// blocks. *out is assigned only once the whole script has parsed, so a failed parse leaves it
// alone.
bool ParseScript(std::string_view text, std::vector<Command>* out, std::string* error) {
  std::vector<Piece> pieces;
  int lineNumber = 0;
  size_t pos = 0;
  // The bound is inclusive so that empty text and a last line without a newline take the same
  // path; end + 1 then passes text.size() and ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    ++lineNumber;
    // Cutting the comment before splitting at ';' keeps a ';' inside a comment from starting a
    // command.
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= line.size()) {
      size_t semi = line.find(';', start);
      if (semi == std::string_view::npos) semi = line.size();
      std::string part = Trim(line.substr(start, semi - start));
      if (!part.empty()) parts.push_back(part);
      start = semi + 1;
    }
    for (size_t i = 0; i < parts.size(); ++i)
      pieces.push_back({parts[i], lineNumber, int(i + 1), int(parts.size())});
    pos = end + 1;
  }

  std::vector<Command> commands;
  std::vector<Block> blocks;
  for (const Piece& piece : pieces) {
    std::vector<std::string> w = Words(piece.text);
    if (w[0] == "repeat") {
      long n = 0;
      if (w.size() != 2 || !ParseNumber(w[1], 0, 1000000, &n)) {
        *error = Where(piece) + "expected 'repeat N' with N from 0 to 1000000";
        return false;
      }
      blocks.push_back({commands.size(), n, piece});
      continue;
    }
    if (w[0] == "end") {
      if (w.size() != 1) {
        *error = Where(piece) + "takes no arguments";
        return false;
      }
      if (blocks.empty()) {
        *error = Where(piece) + "'end' without 'repeat'";
        return false;
      }
      // Takes the innermost block's commands off the list and appends them count times. For `move
      // 1 1; repeat 2; key A; repeat 3; wait 5; end; end` the inner `end` turns one wait into
      // three, making 5 commands; the outer one then copies the last 4 twice, making 9. A count of
      // 0 removes the body.
      Block block = blocks.back();
      blocks.pop_back();
      std::vector<Command> body(commands.begin() + long(block.start), commands.end());
      commands.resize(block.start);
      // Checked before anything is expanded, so a huge count reserves no memory. Both factors are
      // at most a million, so the product fits a 64-bit size_t.
      if (body.size() * size_t(block.count) + commands.size() > kMaxCommands) {
        *error = Where(block.piece) + "expands to more than " + std::to_string(kMaxCommands) + " commands";
        return false;
      }
      commands.reserve(commands.size() + body.size() * size_t(block.count));
      for (long i = 0; i < block.count; ++i) commands.insert(commands.end(), body.begin(), body.end());
      continue;
    }
    Command c;
    c.line = piece.line;
    std::string problem = ParseCommand(w, &c);
    if (!problem.empty()) {
      *error = Where(piece) + problem;
      return false;
    }
    commands.push_back(c);
    if (commands.size() > kMaxCommands) {
      *error = Where(piece) + "the script has more than " + std::to_string(kMaxCommands) + " commands";
      return false;
    }
  }
  if (!blocks.empty()) {
    *error = Where(blocks.back().piece) + "'repeat' without 'end'";
    return false;
  }
  *out = std::move(commands);
  return true;
}

namespace {

bool PlayCommandOrThrow(const Command& c) {
  namespace input = tw::user::input;
  // Read before the command is played, since a command such as Close may change it; the result
  // says whether there was a main window to receive the input.
  bool window = input::MainWindow() != nullptr;
  RECT r = {c.x, c.y, c.x + c.width, c.y + c.height};
  std::string error;
  switch (c.kind) {
    case CommandKind::Wait:
      return false;
    case CommandKind::Move:
      input::MouseMove(c.x, c.y);
      return window;
    case CommandKind::Key:
      input::Key(c.key);
      return window;
    case CommandKind::Invalidate:
      input::Invalidate(c.wholeClient ? nullptr : &r);
      return window;
    case CommandKind::Cover:
      input::Cover(r);
      return false;  // the program is not told
    case CommandKind::Uncover:
      input::Uncover();
      return window;
    case CommandKind::Resize:
      input::Resize(c.width, c.height);
      return window;
    case CommandKind::Capture:
    case CommandKind::CaptureWindow: {
      bool ok = c.kind == CommandKind::Capture ? input::CaptureClient(c.file, &error) : input::CaptureWindow(c.file, &error);
      if (!ok) ReportProblem("script line " + std::to_string(c.line) + ": " + error);
      return false;
    }
    case CommandKind::Close:
      input::Close();
      return window;
  }
  return false;
}

}  // namespace

// Keeps a std::bad_alloc from one command inside the host: it is reported with the command's line,
// and false lets the caller move on.
bool PlayCommand(const Command& c) {
  try {
    return PlayCommandOrThrow(c);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(c.line);
    return false;
  }
}

// For move, wait, capture, key, wait with next = 2, the closing wait is trimmed and end becomes 4,
// so 2 commands are reported, from the line of the capture. If only waits remain, end stops at
// next and nothing is reported.
void ReportCommandsLeft(const std::vector<Command>& script, size_t next) {
  size_t end = script.size();
  while (end > next && script[end - 1].kind == CommandKind::Wait) --end;
  if (next == 0 || next >= end) return;
  const size_t left = end - next;
  try {
    ReportProblem("the window closed with " + std::to_string(left) + " script command" + (left == 1 ? "" : "s") +
                  " not run, from line " + std::to_string(script[next].line));
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(script[next].line);
  }
}

namespace {

// A script file takes precedence over inline commands, and its name is put before its parse
// errors.
bool ReadScript(std::vector<Command>* out, std::string* error) {
  const settings::Settings& s = settings::Get();
  if (s.scriptPath.empty()) return ParseScript(s.script, out, error);
  std::ifstream in(s.scriptPath, std::ios::binary);
  if (!in) {
    *error = "TEXTWAYS_SCRIPT: cannot read " + Quoted(s.scriptPath);
    return false;
  }
  // The size comes from seeking to the end. If that fails, tellg gives -1, which is clamped to 0,
  // and the stream stays failed for the check after the read.
  in.seekg(0, std::ios::end);
  std::string text(size_t(std::max<std::streamoff>(in.tellg(), 0)), '\0');  // throws when too large
  in.seekg(0);
  in.read(text.data(), std::streamsize(text.size()));
  if (!in) {
    *error = "TEXTWAYS_SCRIPT: cannot read " + Quoted(s.scriptPath);
    return false;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // a UTF-8 byte-order mark
  if (!ParseScript(text, out, error)) {
    *error = Quoted(s.scriptPath) + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace

bool LoadScript(std::vector<Command>* out, std::string* error) {
  try {
    return ReadScript(out, error);
  } catch (const std::bad_alloc&) {
    out->clear();
    *error = "TEXTWAYS_SCRIPT: the script is too large for the memory there is";
    return false;
  }
}

}  // namespace tw::host
