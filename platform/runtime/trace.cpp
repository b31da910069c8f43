/*
 * Formats traced calls as text and writes them to one file. A call that writes collects its
 * arguments, result and out-values in its own buffers, and WriteLine joins them when the call
 * ends, so a call made from a callback appears above the call around it. The file pointer and the
 * open calls live in a plain static; object names, live counts and the first write error live in
 * the runtime state. A failed write does not interrupt the caller: Close and Problem report it,
 * and the next Open clears it.
 */
#include "runtime/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "runtime/atomic_file.h"
#include "runtime/clock.h"
#include "runtime/codepage.h"
#include "runtime/quote.h"
#include "runtime/runtime_state.h"

namespace tw::trace {

constinit detail::CallStack detail::callStack;

namespace {

runtime::TraceState& T() { return runtime::State().trace; }
detail::CallStack& Stack() { return detail::callStack; }

// Escaping keeps the text on one line: a tab becomes \t, byte 1 becomes \x01. The unsigned copy
// matters because UTF-8 bytes from 0x80 up would be negative in a signed char and so count as
// below 0x20.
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

// Later failures leave the first code in place. When errno is 0, EIO stands in, since a stored 0
// would read as success.
void Check(bool written) {
  if (!written && !T().writeError) T().writeError = errno ? errno : EIO;
}

// A line that cannot be formatted for lack of memory is lost, and the trace reports it as not written.
void LostForMemory() {
  if (!T().writeError) T().writeError = ENOMEM;
}

}  // namespace

bool Open(const std::string& path) {
  if (Stack().file) std::fclose(Stack().file);
  Stack().file = nullptr;
  T().path = path;
  T().writeError = 0;
  if (path.empty()) return true;
  Stack().file = files::OpenForWriting(path);
  return Stack().file != nullptr;
}

bool Enabled() { return Stack().file != nullptr; }

bool Close() {
  if (!Stack().file) return T().writeError == 0;
  Check(std::fprintf(Stack().file, "exit live-gdi=%d live-com=%d\n", T().liveGdi, T().liveCom) > 0);
  Check(std::fflush(Stack().file) == 0 && !std::ferror(Stack().file));
  Check(std::fclose(Stack().file) == 0);
  Stack().file = nullptr;
  return T().writeError == 0;
}

std::string Problem() {
  if (!T().writeError) return "";
  return "TEXTWAYS_TRACE: cannot write " + Quoted(T().path) + ": " + files::Reason(T().writeError);
}

void AddLiveGdi(int delta) { T().liveGdi += delta; }
void AddLiveCom(int delta) { T().liveCom += delta; }
int LiveGdi() { return T().liveGdi; }
int LiveCom() { return T().liveCom; }

void Register(const void* object, std::string_view kind) {
  if (!object) return;
  runtime::TraceState& r = T();
  std::string key(kind);
  // Unregister leaves the counter alone, so a new object at a reused address gets a new number:
  // after HDC#1 is gone, the next is HDC#2.
  int n = ++r.counters[key];
  r.names[object] = key + "#" + std::to_string(n);
}

void Unregister(const void* object) { T().names.erase(object); }

std::string Name(const void* object) {
  if (!object) return "NULL";
  const runtime::TraceState& r = T();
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
  if (!Stack().file) return;
  Check(std::fprintf(Stack().file, "%u %.*s\n", clock::Now(), static_cast<int>(text.size()), text.data()) > 0);
}

// The depth is 0 outside calls or directly in a callback, and 1 inside the outermost call; a
// nested call raises it to 2.
bool InProgramCall() { return Stack().depth <= 1; }

// Callback resets the depth but not the innermost pointer, so this walk can pass out of a callback
// to the writing call around it.
void NoteOnCall(std::string_view text) {
  Call* call = Stack().innermost;
  while (call && !call->Writes()) call = call->outer_;
  if (call) call->Out(text);
}

void Call::StartLine() { text_.emplace(); }

void Call::WriteLine() {
  // Close may have run inside this call; its line is then dropped.
  if (!Stack().file) return;
  // This runs from the destructor, where an escaping exception would end the program.
  try {
    std::string line = std::string(name_) + "(" + text_->args + ") -> " + text_->result;
    if (!text_->out.empty()) line += " " + text_->out;
    Line(line);
  } catch (const std::bad_alloc&) {
    LostForMemory();
  }
}

Call& Call::Arg(std::string_view formatted) {
  if (!writes_) return *this;
  try {
    // The count decides the comma, so an empty first argument still gets one after it.
    if (text_->argCount++) text_->args += ", ";
    text_->args += formatted;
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

void Call::SetResult(std::string text) {
  if (text_) text_->result = std::move(text);
}

void Call::Out(std::string_view text) {
  if (!writes_) return;
  try {
    if (!text_->out.empty()) text_->out += " ";
    text_->out += text;
  } catch (const std::bad_alloc&) {
    LostForMemory();
  }
}

}  // namespace tw::trace
