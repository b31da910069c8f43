// MessageQueue: the thread's one queue. Posted messages come out before the quit message, the quit
// message before input, and input (raw mouse and key events, turned into messages as they are taken)
// before paint, as the platform orders them. Consecutive mouse moves merge, as they do there.
#pragma once

#include <deque>

#include <windows.h>

namespace tw::user {

struct InputEvent {
  enum class Kind { MouseMove, KeyDown, KeyUp };
  Kind kind = Kind::MouseMove;
  HWND hwnd = nullptr;
  POINT screen = {0, 0};  // MouseMove
  UINT key = 0;           // KeyDown, KeyUp
  LPARAM keyData = 0;
  DWORD time = 0;
};

class MessageQueue {
 public:
  void Post(const MSG& message);
  // The first posted message for `hwnd` (null: any) in [min, max] (0, 0: all).
  bool TakePosted(HWND hwnd, UINT min, UINT max, bool remove, MSG* out);
  void PostQuit(int code);
  bool TakeQuit(bool remove, MSG* out);
  void PushInput(const InputEvent& event);
  bool FrontInput(InputEvent* out) const;
  void PopInput();
  // Forgets what was queued for a destroyed window.
  void Forget(HWND hwnd);
  bool HasPostedOrInput() const { return !posted_.empty() || !input_.empty() || quit_; }
  void Clear();

 private:
  std::deque<MSG> posted_;
  std::deque<InputEvent> input_;
  bool quit_ = false;
  int quitCode_ = 0;
};

bool InFilter(UINT message, UINT min, UINT max);

}  // namespace tw::user
