// Must not compile: no layer's include root is on a program's include path either.
#include "display/screen.h"
