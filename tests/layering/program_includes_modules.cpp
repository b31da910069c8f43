// Compiles: a program sees the frame, the modules it links and the platform's public headers.
#include <windows.h>
#include <d3d9.h>

#include "atlasfont/atlas_font.h"
#include "frame/frame.h"
#include "quads/quads.h"
#include "textsurface/textsurface.h"
