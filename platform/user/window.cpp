/*
 * Turns style bits into frame widths.
 */
#include "user/window.h"

namespace tw::user {

FrameInsets InsetsFor(DWORD style) {
  FrameInsets f;
  if (style & WS_THICKFRAME) f.border = 8;
  else if (style & (WS_BORDER | WS_DLGFRAME)) f.border = 3;
  // WS_CAPTION combines two bits; WS_BORDER alone gives no caption.
  if ((style & WS_CAPTION) == WS_CAPTION) f.caption = 23;
  f.left = f.right = f.bottom = f.border;
  f.top = f.border + f.caption;
  return f;
}

}  // namespace tw::user
