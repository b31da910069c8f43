// Compiles: gdi uses text, the layer below it.
#include "text/font_source.h"
