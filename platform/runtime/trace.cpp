#include "runtime/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "runtime/clock.h"
#include "runtime/codepage.h"

namespace tw::trace {
namespace {

FILE* g_file = nullptr;
std::string g_path;
int g_writeError = 0;  // errno of the first write that failed
int g_depth = 0;
Call* g_innermost = nullptr;
int g_liveGdi = 0;
int g_liveCom = 0;

struct Registry {
  std::unordered_map<const void*, std::string> names;
  std::unordered_map<std::string, int> counters;
};
Registry& Names() {
  static Registry registry;
  return registry;
}

std::string Quote(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void Check(bool written) {
  if (!written && !g_writeError) g_writeError = errno ? errno : EIO;
}

// A line that cannot be formatted for lack of memory is lost, and the trace reports it as not written.
void LostForMemory() {
  if (!g_writeError) g_writeError = ENOMEM;
}

}  // namespace

bool Open(const std::string& path) {
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
  g_path = path;
  g_writeError = 0;
  if (path.empty()) return true;
  g_file = std::fopen(path.c_str(), "w");
  return g_file != nullptr;
}

bool Enabled() { return g_file != nullptr; }

bool Close() {
  if (!g_file) return g_writeError == 0;
  Check(std::fprintf(g_file, "exit live-gdi=%d live-com=%d\n", g_liveGdi, g_liveCom) > 0);
  Check(std::fflush(g_file) == 0 && !std::ferror(g_file));
  Check(std::fclose(g_file) == 0);
  g_file = nullptr;
  return g_writeError == 0;
}

std::string Problem() {
  if (!g_writeError) return "";
  return "TEXTWAYS_TRACE: cannot write '" + g_path + "': " + std::strerror(g_writeError);
}

void AddLiveGdi(int delta) { g_liveGdi += delta; }
void AddLiveCom(int delta) { g_liveCom += delta; }
int LiveGdi() { return g_liveGdi; }
int LiveCom() { return g_liveCom; }

void Register(const void* object, std::string_view kind) {
  if (!object) return;
  Registry& r = Names();
  std::string key(kind);
  int n = ++r.counters[key];
  r.names[object] = key + "#" + std::to_string(n);
}

void Unregister(const void* object) { Names().names.erase(object); }

std::string Name(const void* object) {
  if (!object) return "NULL";
  const Registry& r = Names();
  auto it = r.names.find(object);
  if (it != r.names.end()) return it->second;
  return Hex(reinterpret_cast<uintptr_t>(object));
}

std::string Hex(uint64_t value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(value));
  return buf;
}

std::string Wide(const char16_t* text, int count) {
  if (!text) return "NULL";
  size_t n = 0;
  if (count < 0) {
    while (text[n]) ++n;
  } else {
    n = static_cast<size_t>(count);
  }
  return Quote(codepage::Utf16ToUtf8(std::u16string_view(text, n)));
}

std::string Ansi(const char* text, int count) {
  if (!text) return "NULL";
  return Quote(codepage::Utf16ToUtf8(codepage::ToUtf16(text, count)));
}

std::string RectText(long left, long top, long right, long bottom) {
  return "(" + std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(right) +
         ", " + std::to_string(bottom) + ")";
}

void Line(std::string_view text) {
  if (!g_file) return;
  Check(std::fprintf(g_file, "%u %.*s\n", clock::Now(), static_cast<int>(text.size()), text.data()) > 0);
}

bool InProgramCall() { return g_depth <= 1; }

void NoteOnCall(std::string_view text) {
  Call* call = g_innermost;
  while (call && !call->Writes()) call = call->outer_;
  if (call) call->Out(text);
}

Call::Call(const char* name) : name_(name), writes_(g_file != nullptr && g_depth == 0), outer_(g_innermost) {
  ++g_depth;
  g_innermost = this;
}

Call::~Call() {
  --g_depth;
  g_innermost = outer_;
  if (!writes_ || !g_file) return;
  try {
    std::string line = std::string(name_) + "(" + args_ + ") -> " + result_;
    if (!out_.empty()) line += " " + out_;
    Line(line);
  } catch (const std::bad_alloc&) {
    LostForMemory();
  }
}

Call& Call::Arg(std::string_view formatted) {
  if (!writes_) return *this;
  try {
    if (argCount_++) args_ += ", ";
    args_ += formatted;
  } catch (const std::bad_alloc&) {
    LostForMemory();
  }
  return *this;
}

Call& Call::Arg(int64_t value) {
  if (!writes_) return *this;
  return Arg(std::string_view(std::to_string(value)));
}

Call& Call::Arg(double value) {
  if (!writes_) return *this;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", value);
  return Arg(std::string_view(buf));
}

void Call::SetResult(std::string text) { result_ = std::move(text); }

void Call::Out(std::string_view text) {
  if (!writes_) return;
  try {
    if (!out_.empty()) out_ += " ";
    out_ += text;
  } catch (const std::bad_alloc&) {
    LostForMemory();
  }
}

Callback::Callback() : savedDepth_(g_depth) { g_depth = 0; }
Callback::~Callback() { g_depth = savedDepth_; }

}  // namespace tw::trace
