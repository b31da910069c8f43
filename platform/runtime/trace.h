// trace: one line for each call that program code makes into the platform, and one for each message
// its window procedure receives, as "<clock ms> Name(args) -> result [out-values]".
//
// Every exported entry point opens a Call. Only the outermost Call writes a line (calls the platform
// makes inside itself are nested and stay silent); it is written when the Call ends, so its result
// and out-values are known. A Callback (around a window procedure, for instance) makes the calls
// inside it outermost again, because they are the program's own.
//
// Most calls are nested or untraced (a font object reads and sets dozens of device states for each
// line it draws), so opening and closing a Call that writes nothing is inline and touches only the
// open-call stack below; everything a line needs is made out of line, only for a call that writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tw::trace {

class Call;

namespace detail {
// The open calls and the trace file: plain data, set up before any code runs and never destroyed,
// so that a call made while statics are built or torn down finds it. The rest of the trace's state
// (names, live counts, the first write error) is runtime's, reached only when a line is written.
struct CallStack {
  std::FILE* file = nullptr;
  int depth = 0;  // open Calls; only the outermost writes
  Call* innermost = nullptr;
};
extern constinit CallStack callStack;
}  // namespace detail

// Opens the trace file; an empty path turns the trace off. Returns false when it cannot be opened.
bool Open(const std::string& path);
bool Enabled();
// Writes the last line, "exit live-gdi=N live-com=N", and closes the file. Returns false when any
// line could not be written (or formatted, for lack of memory), the flush and the close included;
// Problem() then says what failed.
bool Close();
std::string Problem();

// Objects alive, counted by whoever creates and destroys them.
void AddLiveGdi(int delta);
void AddLiveCom(int delta);
int LiveGdi();
int LiveCom();

// Symbolic names for handles and COM pointers: Name(p) is "NULL" for null, the registered name
// ("HDC#3", "IDirect3DTexture9#2") for a registered pointer, else its address in hex.
void Register(const void* object, std::string_view kind);
void Unregister(const void* object);
std::string Name(const void* object);

// Argument formatting helpers.
std::string Hex(uint64_t value);                        // 0x...
std::string Wide(const char16_t* text, int count = -1); // quoted UTF-8; count -1: NUL-terminated
std::string Ansi(const char* text, int count = -1);     // quoted; bytes decoded from the ANSI code page
std::string RectText(long left, long top, long right, long bottom);  // (l, t, r, b)

// Writes one line at the current clock: "<ms> <text>" (used for WndProc lines and notes).
void Line(std::string_view text);

// True inside a call that program code made (or outside every call), false inside a call the
// platform makes within itself.
bool InProgramCall();
// Adds `text` to the out-values of the innermost open call that writes a line (the program's call
// that the platform is working inside).
void NoteOnCall(std::string_view text);

class Call {
 public:
  explicit Call(const char* name) : name_(name) {
    detail::CallStack& stack = detail::callStack;
    outermost_ = stack.depth == 0;
    writes_ = outermost_ && stack.file != nullptr;
    outer_ = stack.innermost;
    ++stack.depth;
    stack.innermost = this;
    if (writes_) StartLine();
  }
  ~Call() {
    detail::CallStack& stack = detail::callStack;
    --stack.depth;
    stack.innermost = outer_;
    if (writes_) WriteLine();
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // True when this call will write a line: callers may skip formatting otherwise.
  bool Writes() const { return writes_; }
  // True when program code made this call (not the platform inside itself), traced or not.
  bool Outermost() const { return outermost_; }

  Call& Arg(std::string_view formatted);
  Call& Arg(int64_t value);
  Call& Arg(double value);
  Call& Arg(const char* formatted) { return Arg(std::string_view(formatted)); }
  Call& Arg(const std::string& formatted) { return Arg(std::string_view(formatted)); }
  // Handles and COM pointers, by their symbolic names (looked up only when the line is written).
  Call& Arg(const void* object) { return writes_ ? Arg(std::string_view(Name(object))) : *this; }
  // The result and what follows it ("size=(12, 16)", "-> HFONT#2").
  template <typename T>
  T Result(T value) {
    if (writes_) SetResult(FormatResult(value));
    return value;
  }
  void Out(std::string_view text);

 private:
  static std::string FormatResult(int v) { return std::to_string(v); }
  static std::string FormatResult(unsigned v) { return std::to_string(v); }
  static std::string FormatResult(long v) { return std::to_string(v); }
  static std::string FormatResult(unsigned long v) { return std::to_string(v); }
  static std::string FormatResult(long long v) { return std::to_string(v); }
  static std::string FormatResult(unsigned long long v) { return std::to_string(v); }
  static std::string FormatResult(bool v) { return v ? "1" : "0"; }
  template <typename P>
  static std::string FormatResult(P* p) { return Name(p); }
  void SetResult(std::string text);
  // Makes this call's line, and writes it when the call ends (if the trace is still open).
  void StartLine();
  void WriteLine();

  // What the line will say; made only for a call that writes one.
  // (A constructor rather than member initializers: clang cannot default-construct the struct
  // for std::optional while Call is still incomplete.)
  struct Text {
    Text() : result("void") {}
    std::string args, result, out;
    int argCount = 0;
  };
  const char* name_;
  bool outermost_;
  bool writes_;
  std::optional<Text> text_;
  Call* outer_;
  friend void NoteOnCall(std::string_view text);
};

// Around a call into program code (a window procedure): the platform calls it made are the program's.
class Callback {
 public:
  Callback() : savedDepth_(detail::callStack.depth) { detail::callStack.depth = 0; }
  ~Callback() { detail::callStack.depth = savedDepth_; }
  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;

 private:
  int savedDepth_;
};

}  // namespace tw::trace
