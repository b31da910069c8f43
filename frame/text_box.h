// The text box some programs draw on Space: a dark red 128 x 128 box at the top left of the client
// area with cyan text in a 20-pixel non-antialiased font, drawn into the window's class DC (which
// keeps the transparent mode and the text colour afterwards).
#pragma once

#include <windows.h>

void PaintTextBox(HWND window);
