// The process's entry: reads the settings, opens the trace and the counters' frame log, sizes the screen, starts the host, runs
// the program's WinMain, and ends the trace with the live-object counts. Bad settings or a bad
// script stop the process here, before WinMain, with a message on stderr and exit code 2.
#include <windows.h>

#include <cstdio>
#include <string>

#include "host/host.h"
#include "display/screen.h"
#include "runtime/counters.h"
#include "runtime/settings.h"
#include "runtime/trace.h"
#include "user/user_internal.h"

int main() {
  tw::settings::Settings settings;
  std::string error;
  if (!tw::settings::Load(&settings, &error)) {
    std::fprintf(stderr, "textways: %s\n", error.c_str());
    return 2;
  }
  if (!tw::trace::Open(settings.tracePath)) {
    std::fprintf(stderr, "textways: TEXTWAYS_TRACE: cannot open '%s' for writing\n", settings.tracePath.c_str());
    return 2;
  }
  if (!tw::counters::Open(settings.countersPath)) {
    std::fprintf(stderr, "textways: TEXTWAYS_COUNTERS: cannot open '%s' for writing\n", settings.countersPath.c_str());
    tw::trace::Open("");
    return 2;
  }
  tw::display::Screen::Instance().Reset(settings.screenWidth, settings.screenHeight);
  tw::host::Host& host = tw::host::Current();
  if (!host.Start(&error)) {
    std::fprintf(stderr, "textways: %s\n", error.c_str());
    tw::trace::Open("");
    return 2;
  }
  static char commandLine[] = "";
  int result = WinMain(tw::user::ModuleHandle(), nullptr, commandLine, SW_SHOWDEFAULT);
  host.Finish();
  tw::trace::Close();
  if (!tw::counters::Close()) {
    std::fprintf(stderr, "textways: TEXTWAYS_COUNTERS: could not write '%s'\n", settings.countersPath.c_str());
    if (result == 0) return 3;
  }
  return result;
}
