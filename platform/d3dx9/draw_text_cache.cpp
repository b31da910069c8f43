/*
 * Finds and replaces kept layouts by scanning the entries, with a counter that rises on each hit
 * or store as the measure of age.
 */
#include "d3dx9/draw_text_cache.h"

namespace tw::d3dx {

DrawTextCache::Entry* DrawTextCache::Find(std::u16string_view text, DWORD format, const RECT& box) {
  for (Entry& e : entries_) {
    if (!e.valid || e.format != format || e.box.left != box.left || e.box.top != box.top ||
        e.box.right != box.right || e.box.bottom != box.bottom || e.text != text)
      continue;
    e.used = ++clock_;
    return &e;
  }
  return nullptr;
}

DrawTextCache::Entry& DrawTextCache::Victim() {
  Entry* oldest = &entries_[0];
  for (Entry& e : entries_) {
    // An entry whose layout threw is invalid and goes first.
    if (!e.valid) return e;
    if (e.used < oldest->used) oldest = &e;
  }
  return *oldest;
}

}  // namespace tw::d3dx
