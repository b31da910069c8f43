// script: the input script a host plays to the program (see the Script section of docs/design.md).
// Lines are separated by newlines or ';'; '#' comments out the rest of a (newline) line. Blocks
// `repeat N` ... `end` nest and are expanded when parsed, so a parsed script is a flat list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace tw::host {

enum class CommandKind { Wait, Move, Key, Invalidate, Cover, Uncover, Resize, Capture, CaptureWindow, Close };

struct Command {
  CommandKind kind = CommandKind::Wait;
  int x = 0, y = 0, width = 0, height = 0;  // Move: x, y; Invalidate/Cover: the rectangle; Resize: size
  bool wholeClient = false;                 // Invalidate without a rectangle
  UINT key = 0;                             // Key: the virtual key
  uint32_t milliseconds = 0;                // Wait
  std::string file;                         // Capture, CaptureWindow
  int line = 0;                             // where it was written (1-based, newline lines)

  bool operator==(const Command&) const = default;
};

// Parses `text`. On a bad line returns false with "script line L: 'text': problem" (and the command's
// number within the line when a line holds several, "script line L, command K: ...").
bool ParseScript(std::string_view text, std::vector<Command>* out, std::string* error);

// The script of the settings in force: the file TEXTWAYS_SCRIPT names, or its inline commands.
bool LoadScript(std::vector<Command>* out, std::string* error);

// Gives the program what a command other than `wait` stands for (through tw::user::input) or
// writes its capture. True when the program got input; a capture that cannot be written, or a
// command that runs out of memory, is reported to the harness report (host/harness_report.h).
bool PlayCommand(const Command& command);

// When the window has closed: reports to the harness report the commands of `script` from `next` on
// that were not played, waits at the end aside. A program that ended before it ever waited for input
// (`next` is 0: it could not make its device, say) was never scripted, and nothing is reported.
void ReportCommandsLeft(const std::vector<Command>& script, size_t next);

// The virtual key for a script key name (Esc, F1..F12, Space, Enter, A..Z, 0..9); 0 when unknown.
UINT KeyFromName(std::string_view name);

}  // namespace tw::host
