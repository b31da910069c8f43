// Every benchmark reads the platform's settings from its environment before it runs, as a program
// does, so that TEXTWAYS_RASTER (threads, instruction-set level, the general plan, a shortcut off),
// TEXTWAYS_SCREEN and the rest mean the same on a benchmark's command line. A bad value stops the
// benchmark with the setting's message and exit code 2, as it stops a program.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "d3d9/raster/options.h"
#include "runtime/settings.h"

namespace {

const bool kSettingsRead = [] {
  std::string error;
  if (!tw::settings::Load(&tw::settings::Mutable(), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
  // Code that draws through the rasterizer alone never creates Direct3D, which applies these.
  tw::d3d::raster::ApplyOptions(tw::settings::Get().raster);
  return true;
}();

}  // namespace
