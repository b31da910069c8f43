// Must not compile: an include that climbs out of its folder ("../") is refused before the
// compiler runs (scripts/compile-checked), though the file it names exists.
#include "../../platform/display/screen.h"
