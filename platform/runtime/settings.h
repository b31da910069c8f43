// settings: the platform's configuration, read once from TEXTWAYS_* environment variables before
// WinMain. The programs read no configuration; only the platform looks at these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/raster/options.h"

namespace tw::settings {

enum class HostKind { Window, Headless };

// Device capabilities a test may limit (TEXTWAYS_CAPS, e.g. "MaxTextureWidth=512,HWTnL=0").
struct Caps {
  uint32_t maxTextureWidth = 4096;
  uint32_t maxTextureHeight = 4096;
  bool hwTnL = true;   // D3DDEVCAPS_HWTRANSFORMANDLIGHT
  bool hal = true;     // a HAL device exists at all
  bool d24s8 = true;   // D24S8 depth buffers can be created
};

// One TEXTWAYS_FAIL entry: `name` fails on every call, or only on call number `nth` (1-based) when set.
struct Fault {
  std::string name;
  uint32_t nth = 0;
};

struct Settings {
  HostKind host = HostKind::Headless;
  std::string script;       // the commands, when given inline
  std::string scriptPath;   // the file, when TEXTWAYS_SCRIPT names one
  std::string tracePath;
  std::string countersPath;  // the frame log of the platform's counters (TEXTWAYS_COUNTERS)
  std::vector<Fault> faults;
  Caps caps;
  int dpi = 96;
  int acp = 949;
  int screenWidth = 1280;
  int screenHeight = 1024;
  // The software rasterizer's threads, instruction-set level, general plan and shortcuts
  // (TEXTWAYS_RASTER, e.g. "Threads=2,Isa=SSE2,RectangleFit=0"); applied when Direct3D is created.
  d3d::raster::Options raster;
};

// Parses the process environment. Returns false with a message naming the offending variable or value.
bool Load(Settings* out, std::string* error);

// Parses from an explicit list of NAME=VALUE strings (tests).
bool LoadFrom(const std::vector<std::string>& environment, Settings* out, std::string* error);

// The settings in force; defaults until Load has been called.
const Settings& Get();
Settings& Mutable();  // tests and benchmarks adjust the settings in force

// The operation names TEXTWAYS_FAIL accepts (faults::Names).
const std::vector<std::string>& KnownFaults();

}  // namespace tw::settings
