/*
 * Keeps posted messages, input events and the pending quit in separate stores, so each can be
 * asked on its own; the order of priority comes from the order in which the caller asks. Posted
 * messages are searched by window and range, whereas input is seen only from the front: FrontInput
 * copies the event and PopInput then drops it.
 */
#include "user/message_queue.h"

#include <algorithm>

namespace tw::user {

// Both bounds are inclusive, and only the pair 0, 0 turns the filter off.
bool InFilter(UINT message, UINT min, UINT max) {
  if (min == 0 && max == 0) return true;
  return message >= min && message <= max;
}

void MessageQueue::Post(const MSG& message) { posted_.push_back(message); }

bool MessageQueue::TakePosted(HWND hwnd, UINT min, UINT max, bool remove, MSG* out) {
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    if (hwnd && it->hwnd != hwnd) continue;
    if (!InFilter(it->message, min, max)) continue;
    *out = *it;
    // The copy is made first and the search ends here, because erasing invalidates the iterator.
    if (remove) posted_.erase(it);
    return true;
  }
  return false;
}

void MessageQueue::PostQuit(int code) {
  quit_ = true;
  quitCode_ = code;
}

bool MessageQueue::TakeQuit(bool remove, MSG* out) {
  if (!quit_) return false;
  *out = MSG{};
  out->message = WM_QUIT;
  out->wParam = static_cast<WPARAM>(quitCode_);
  // A peek without removal leaves the quit pending, so it is reported again.
  if (remove) quit_ = false;
  return true;
}

void MessageQueue::PushInput(const InputEvent& event) {
  // Only the last event can be replaced: move, key, move stays three events, so a move never jumps
  // across a key.
  if (event.kind == InputEvent::Kind::MouseMove && !input_.empty() &&
      input_.back().kind == InputEvent::Kind::MouseMove && input_.back().hwnd == event.hwnd) {
    input_.back() = event;
    return;
  }
  input_.push_back(event);
}

bool MessageQueue::FrontInput(InputEvent* out) const {
  if (input_.empty()) return false;
  *out = input_.front();
  return true;
}

void MessageQueue::PopInput() {
  if (!input_.empty()) input_.pop_front();
}

void MessageQueue::Forget(HWND hwnd) {
  // A pending quit survives, as it belongs to no window.
  posted_.erase(std::remove_if(posted_.begin(), posted_.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                posted_.end());
  input_.erase(std::remove_if(input_.begin(), input_.end(), [&](const InputEvent& e) { return e.hwnd == hwnd; }),
               input_.end());
}

void MessageQueue::Clear() {
  posted_.clear();
  input_.clear();
  quit_ = false;
  quitCode_ = 0;
}

}  // namespace tw::user
