// Must not compile: gdi lies below user, so user's headers are not on gdi's include root.
#include "user/window.h"
