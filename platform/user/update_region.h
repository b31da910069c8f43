// UpdateRegion: the invalid part of a client area (client coordinates) as a union of disjoint
// rectangles, with the erase state: `erase` while a WM_ERASEBKGND is still to be sent, `owed` when
// one was sent and not handled (BeginPaint then reports fErase).
#pragma once

#include <vector>

#include <windows.h>

namespace tw::user {

class UpdateRegion {
 public:
  void Add(const RECT& rect, bool erase);
  void Remove(const RECT& rect);
  void Clear();
  void ClipTo(const RECT& client);

  bool Empty() const { return rects_.empty(); }
  // The smallest rectangle holding the region (GetUpdateRect, rcPaint); empty when the region is.
  RECT Bounds() const;
  const std::vector<RECT>& Rects() const { return rects_; }
  bool NeedsErase() const { return erase_; }
  void EraseSent(bool handled) {
    erase_ = false;
    owed_ = !handled;
  }
  bool EraseOwed() const { return owed_; }

 private:
  std::vector<RECT> rects_;  // disjoint, none empty
  bool erase_ = false;
  bool owed_ = false;
};

}  // namespace tw::user
