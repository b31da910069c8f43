// The process's entry: reads the settings, opens the trace and the counters' frame log, sizes the
// screen, starts the host, runs the program's WinMain, and ends the trace with the live-object
// counts. Bad settings or a bad script, or a screen or fonts that cannot be had, stop the process
// here, before WinMain, with a message on stderr and exit code 2. When the program ran but the
// harness could not do what it was asked (a capture, the trace or the frame log could not be
// written, script commands were left when the window closed), the exit code is 3, with one line on
// stderr naming what failed. When the display or the program's window goes away while it runs
// (the window host), the exit code is 4, with one line saying so; the trace keeps its last line.
// A write that fails (a full disk, the file-size limit, a pipe whose
// reader has gone) is such a failure, not a signal that ends the process.
#include <windows.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "host/harness_report.h"
#include "host/host.h"
#include "display/screen.h"
#include "runtime/atomic_file.h"
#include "runtime/counters.h"
#include "runtime/quote.h"
#include "runtime/settings.h"
#include "runtime/trace.h"
#include "text/font_source.h"
#include "user/user_internal.h"

namespace {

// The arguments after the program's name as one command line, quoted the way the C runtime's
// argument parser reads them back: an argument with a space, a tab or a quote, or an empty one, in
// quotes, with its quotes escaped and the backslashes before them doubled.
std::string CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i > 1) line += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    size_t slashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++slashes;
        continue;
      }
      line.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
      slashes = 0;
      line += c;
    }
    line.append(2 * slashes, '\\');
    line += '"';
  }
  return line;
}

int Refuse(const std::string& message) {
  std::fprintf(stderr, "textways: %s\n", message.c_str());
  tw::trace::Open("");
  tw::counters::Open("");
  return 2;
}

// A FIFO with no reader is refused here, at once (ENXIO), rather than blocking the start.
int CannotOpen(const char* setting, const std::string& path, int why) {
  return Refuse(std::string(setting) + ": cannot open " + tw::Quoted(path) + " for writing: " + tw::files::Reason(why));
}

}  // namespace

int main(int argc, char** argv) {
  // Writes into a closed pipe or past the file-size limit fail with EPIPE and EFBIG instead.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  tw::settings::Settings settings;
  std::string error;
  try {
    if (!tw::settings::Load(&settings, &error)) return Refuse(error);
  } catch (const std::bad_alloc&) {
    return Refuse("not enough memory to read the settings");
  }
  if (!tw::trace::Open(settings.tracePath)) return CannotOpen("TEXTWAYS_TRACE", settings.tracePath, errno);
  if (!tw::counters::Open(settings.countersPath))
    return CannotOpen("TEXTWAYS_COUNTERS", settings.countersPath, errno);
  try {
    // The display state sizes the screen from the settings when it is first made.
    tw::display::Screen& screen = tw::display::Screen::Instance();
    if (screen.Width() != settings.screenWidth || screen.Height() != settings.screenHeight)
      screen.Reset(settings.screenWidth, settings.screenHeight);
  } catch (const std::bad_alloc&) {
    return Refuse("not enough memory for the " + std::to_string(settings.screenWidth) + "x" +
                  std::to_string(settings.screenHeight) + " screen");
  }
  // Every window's caption is text: a program cannot run without a face to draw it.
  try {
    if (!tw::text::FontSource::Instance().Ready(&error)) return Refuse(error);
  } catch (const std::bad_alloc&) {
    return Refuse("not enough memory for the fonts");
  }
  tw::host::Host& host = tw::host::Current();
  if (!host.Start(&error)) return Refuse(error);
  std::string commandLine = CommandLine(argc, argv);
  int result = WinMain(tw::user::ModuleHandle(), nullptr, commandLine.data(), SW_SHOWDEFAULT);
  host.Finish();
  const bool traced = tw::trace::Close();
  if (const std::string lost = host.Lost(); !lost.empty()) {
    tw::counters::Close();
    std::fprintf(stderr, "textways: %s\n", lost.c_str());
    return tw::host::kLostExitCode;
  }
  if (!traced) tw::host::ReportProblem(tw::trace::Problem());
  if (!tw::counters::Close()) tw::host::ReportProblem(tw::counters::Problem());
  if (!tw::host::AnyProblem()) return result;
  try {
    std::fprintf(stderr, "textways: %s\n", tw::host::Summary().c_str());
  } catch (const std::bad_alloc&) {
    std::fputs("textways: the harness ran out of memory\n", stderr);
  }
  return 3;
}
