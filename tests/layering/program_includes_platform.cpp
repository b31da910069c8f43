// Must not compile: a program sees the frame, the modules it links and the platform's public
// headers; the source root is on no include path, so a platform internal cannot be named.
#include "platform/display/screen.h"
