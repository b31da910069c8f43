// UpdateRegion: the invalid part of a client area, kept as its bounding rectangle (client
// coordinates), with the erase state: `erase` while a WM_ERASEBKGND is still to be sent, `owed`
// when one was sent and not handled (BeginPaint then reports fErase).
#pragma once

#include <windows.h>

namespace tw::user {

class UpdateRegion {
 public:
  void Add(const RECT& rect, bool erase);
  // Removes `rect`; the bounding rectangle shrinks only where `rect` covers a whole side of it.
  void Remove(const RECT& rect);
  void Clear();
  void ClipTo(const RECT& client);

  bool Empty() const;
  const RECT& Bounds() const { return bounds_; }
  bool NeedsErase() const { return erase_; }
  void EraseSent(bool handled) {
    erase_ = false;
    owed_ = !handled;
  }
  bool EraseOwed() const { return owed_; }

 private:
  RECT bounds_ = {0, 0, 0, 0};
  bool erase_ = false;
  bool owed_ = false;
};

}  // namespace tw::user
