// Must not compile: the rasterizer uses the standard library only, not the device above it.
#include "d3d9/device.h"
