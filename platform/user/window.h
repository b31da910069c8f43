// Window: one window handle's state. Rectangles are screen coordinates unless named client-.
#pragma once

#include <string>

#include <windows.h>

#include "user/update_region.h"
#include "user/window_class.h"

namespace tw::user {

// The frame around the client area for a style: WS_THICKFRAME gives an 8-pixel border on every
// side, a caption (WS_CAPTION) 23 pixels more at the top: WS_OVERLAPPEDWINDOW is 8, 31, 8, 8.
struct FrameInsets {
  int left = 0, top = 0, right = 0, bottom = 0;
  int border = 0, caption = 0;
};
FrameInsets InsetsFor(DWORD style);

struct Window {
  HWND handle = nullptr;
  WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  bool unicode = true;
  std::u16string title;
  DWORD style = 0, exStyle = 0;
  HWND parent = nullptr;
  HINSTANCE instance = nullptr;
  uint64_t serial = 0;  // creation order

  RECT window = {0, 0, 0, 0};
  RECT client = {0, 0, 0, 0};

  bool visible = false;
  bool sizeMoveSent = false;  // the first showing sends WM_SIZE and WM_MOVE
  bool destroying = false;
  bool captionActive = false;

  UpdateRegion update;
  bool covered = false;
  RECT cover = {0, 0, 0, 0};  // client coordinates
  HDC ownDc = nullptr;        // CS_OWNDC

  int ClientWidth() const { return client.right - client.left; }
  int ClientHeight() const { return client.bottom - client.top; }
  RECT ClientArea() const { return {0, 0, ClientWidth(), ClientHeight()}; }
};

}  // namespace tw::user
