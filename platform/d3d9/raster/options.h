// The rasterizer's options from outside the program (the TEXTWAYS_RASTER setting): the worker
// threads, the instruction-set level, the general plan forced, and each shortcut on or off.
// "Threads=4,Isa=SSE2,RectangleFit=0,General=1": comma-separated NAME=VALUE items, each name at
// most once.
#pragma once

#include <cstdint>
#include <string>

#include "d3d9/raster/shortcuts.h"
#include "d3d9/raster/simd.h"

namespace tw::d3d::raster {

struct Options {
  int threads = 0;         // Threads=1..64; 0: the process's CPUs (its affinity), at most 8
  bool isaGiven = false;   // Isa=AVX2, SSE2 or scalar (at most the processor's)
  Isa isa = Isa::Scalar;
  bool generalGiven = false;  // General=0 or 1
  bool general = false;
  uint32_t off = 0;  // the shortcuts given as 0 (NAME=0); NAME=1 leaves one on
};

// Parses a TEXTWAYS_RASTER value; false with a message naming the setting and the bad item.
bool ParseOptions(const std::string& text, Options* out, std::string* error);
// Applies what `options` gives (process-wide), leaving the rest as it is: an empty value changes
// nothing. Threads take effect when the worker pool starts (the first primitive split into bands).
void ApplyOptions(const Options& options);

}  // namespace tw::d3d::raster
