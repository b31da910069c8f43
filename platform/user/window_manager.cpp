/*
 * Runs windows from creation to destruction by calling their procedures directly through Send,
 * while posted messages and input wait in a queue that Peek and Get drain. A procedure may destroy
 * its own window, so methods look the handle up again after sending, and Forget parks the record
 * in a graveyard until Peek runs with no Send in progress. Showing, moving and invalidating add to
 * a window's update region; PaintNow has the frame and background drawn, Peek makes WM_PAINT from
 * what is left, and BeginPaint empties the region.
 */
#include "user/window_manager.h"

#include <cstring>
#include <ctime>

#include "gdi/display_dc.h"
#include "display/screen.h"
#include "user/input_source.h"
#include "user/user_internal.h"
#include "runtime/clock.h"
#include "runtime/codepage.h"
#include "runtime/counters.h"
#include "runtime/trace.h"
#include "user/frame_painter.h"
#include "user/message_names.h"
#include "user/rect_math.h"
#include "user/user_state.h"

namespace tw::user {
namespace {

display::ScreenRect ToScreen(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

RECT ScreenBounds() {
  const display::Screen& s = display::Screen::Instance();
  return {0, 0, s.Width(), s.Height()};
}

// Moves the pixels of `from` (screen) to the same-sized rectangle at `to`'s corner.
void MoveScreenPixels(const RECT& from, POINT to) {
  display::Screen& screen = display::Screen::Instance();
  int w = Width(from), h = Height(from);
  if (w <= 0 || h <= 0) return;
  // Copying everything first lets source and destination overlap. Pixels whose source lies off the
  // screen keep the desktop colour.
  std::vector<uint32_t> copy(size_t(w) * h, display::Screen::kDesktopColor);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx = from.left + x, sy = from.top + y;
      if (sx >= 0 && sy >= 0 && sx < screen.Width() && sy < screen.Height()) copy[size_t(y) * w + x] = screen.Row(sy)[sx];
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int dx = to.x + x, dy = to.y + y;
      if (dx >= 0 && dy >= 0 && dx < screen.Width() && dy < screen.Height()) screen.Row(dy)[dx] = copy[size_t(y) * w + x];
    }
  screen.Touch();
}

}  // namespace

WindowManager& WindowManager::Instance() { return State().windows; }

void SetInputSource(InputSource* source) { State().input = source; }
InputSource* CurrentInputSource() { return State().input; }

// Sends no messages. The classes must still exist at this point, because each window's count is
// taken back through its cls pointer.
void WindowManager::Reset() {
  for (auto& [h, w] : windows_) {
    if (w->cls) --w->cls->windows;
    if (w->ownDc) gdi::DeleteDisplayDc(w->ownDc);
  }
  for (auto& [dc, h] : commonDcs_) gdi::DeleteDisplayDc(dc);
  windows_.clear();
  graveyard_.clear();
  commonDcs_.clear();
  queue_.Clear();
  desktop_ = active_ = focus_ = nullptr;
  appActive_ = false;
  cursor_ = {0, 0};
  nextHandle_ = 0x10010;
  serial_ = 0;
}

Window* WindowManager::Find(HWND hwnd) {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : it->second.get();
}

// The desktop handle has no Window record, so Find returns null for it; methods that accept it
// compare with desktop_ first.
HWND WindowManager::Desktop() {
  if (!desktop_) {
    desktop_ = reinterpret_cast<HWND>(uintptr_t(0x10000));
    trace::Register(desktop_, "HWND_DESKTOP");
  }
  return desktop_;
}

HWND WindowManager::MainWindow() {
  Window* best = nullptr;
  // A parent equal to the desktop counts as no parent, and windows being destroyed are passed
  // over.
  for (auto& [h, w] : windows_)
    if (!w->destroying && (!w->parent || w->parent == desktop_) && (!best || w->serial < best->serial)) best = w.get();
  return best ? best->handle : nullptr;
}

// A window being destroyed is still listed until Forget takes it out. The result is a copy, so
// callers may change the map while walking it.
std::vector<HWND> WindowManager::Windows() {
  std::vector<Window*> list;
  for (auto& [h, w] : windows_) list.push_back(w.get());
  std::sort(list.begin(), list.end(), [](Window* a, Window* b) { return a->serial < b->serial; });
  std::vector<HWND> out;
  for (Window* w : list) out.push_back(w->handle);
  return out;
}

namespace {
int64_t ThreadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // For example, 2 s and 500,000 ns give 2,000,500 microseconds.
  return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}
}  // namespace

HWND WindowManager::NewHandle() {
  // The step comes before the use, so the first handle after a reset is 0x10014.
  nextHandle_ += 4;
  return reinterpret_cast<HWND>(nextHandle_);
}

LRESULT WindowManager::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  // An unknown window answers 0, as a procedure also may, so callers ask Find whether the window
  // still exists.
  if (!w || !w->proc) return 0;
  WNDPROC proc = w->proc;
  // While the depth is above zero Peek leaves the graveyard alone, which keeps Window pointers
  // held further up the stack readable after a destruction.
  ++sendDepth_;
  LRESULT result;
  const bool timed = trace::Enabled() || counters::Logging();
  const int64_t cpuStart = timed ? ThreadCpuMicroseconds() : 0;
  {
    // The inner scope ends the guard before the trace line below is written.
    trace::Callback guard;
    result = proc(hwnd, message, wParam, lParam);
  }
  --sendDepth_;
  // After the result: the CPU time the procedure took and the objects alive after it, which the
  // gallery and the soak tests read.
  const int64_t cpuMicroseconds = timed ? ThreadCpuMicroseconds() - cpuStart : 0;
  counters::EndDispatch(cpuMicroseconds);
  if (trace::Enabled())
    trace::Line("WndProc(" + MessageName(message) + ", " + FormatWParam(message, wParam) + ", " +
                FormatLParam(message, lParam) + ") -> " + std::to_string(result) +
                " cpu-us=" + std::to_string(cpuMicroseconds) +
                " live-gdi=" + std::to_string(trace::LiveGdi()) + " live-com=" + std::to_string(trace::LiveCom()));
  return result;
}

HWND WindowManager::Create(const CreateArgs& a) {
  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->handle = NewHandle();
  w->cls = a.cls;
  w->proc = a.cls->proc;
  w->unicode = a.cls->unicode;
  w->title = a.title;
  // WS_VISIBLE is held back until Show runs at the end; with the window already marked visible,
  // Show would see no change and skip its messages and painting.
  w->style = a.style & ~WS_VISIBLE;
  w->exStyle = a.exStyle;
  w->parent = a.parent;
  w->instance = a.instance;
  w->serial = ++serial_;

  // CW_USEDEFAULT: a cascade position and three quarters of the screen.
  const display::Screen& screen = display::Screen::Instance();
  int x = a.x, y = a.y, cx = a.width, cy = a.height;
  if (x == CW_USEDEFAULT) {
    // The default x replaces y as well. Serial 1 gives 52, serial 7 gives 208 and serial 8 wraps
    // round to 26.
    x = y = 26 * int(serial_ % 8 + 1);
  }
  if (cx == CW_USEDEFAULT) {
    // The default width replaces the height too: a 1024 x 768 screen gives 768 x 576.
    cx = screen.Width() * 3 / 4;
    cy = screen.Height() * 3 / 4;
  }
  HWND h = w->handle;
  // The record must be in the map before the first message, since Send finds the procedure through
  // it.
  windows_[h] = std::move(owned);
  ++a.cls->windows;
  trace::Register(h, "HWND");

  // The size is kept within the tracking limits the window asks for.
  FrameInsets f = InsetsFor(w->style);
  // Tracking limits apply to thick frames and to plain overlapped windows; a popup or child
  // without a thick frame keeps the size it asked for.
  bool tracked = (w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD));
  if (tracked) {
    MINMAXINFO mmi{};
    mmi.ptMaxSize = {screen.Width() + 2 * f.border, screen.Height() + 2 * f.border};
    mmi.ptMaxPosition = {-f.border, -f.border};
    // With a thick frame and a caption the minimum is 136 x 39, the height being 31 at the top
    // plus 8 at the bottom.
    mmi.ptMinTrackSize = {f.caption ? 136 : 2 * f.border, f.top + f.bottom};
    mmi.ptMaxTrackSize = {screen.Width() + 2 * f.border + 12, screen.Height() + 2 * f.border + 12};
    Send(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // std::clamp needs its lower bound not to exceed its upper one, and the procedure may have
    // answered otherwise. The inner max makes the minimum win then.
    cx = std::clamp<int>(cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    cy = std::clamp<int>(cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
  }
  w->window = {x, y, x + cx, y + cy};
  // Until WM_NCCALCSIZE is answered the client area equals the whole window, so a procedure that
  // asks earlier sees no frame.
  w->client = w->window;

  // The creation record, in the form of the window's procedure.
  std::u16string titleW = a.title;
  std::string titleA = codepage::FromUtf16(a.title);
  std::string classA = codepage::FromUtf16(a.cls->name);
  // The fields run cy, cx, y, x. The style passed is the requested one, WS_VISIBLE included,
  // unlike the style stored in the window. The strings these records point to are locals, so a
  // procedure may not keep the pointers after creation.
  CREATESTRUCTW csw{a.param, a.instance, a.menu, a.parent, cy, cx, y, x, LONG(a.style), nullptr, nullptr, a.exStyle};
  CREATESTRUCTA csa{a.param, a.instance, a.menu, a.parent, cy, cx, y, x, LONG(a.style), nullptr, nullptr, a.exStyle};
  csw.lpszName = a.windowName ? titleW.c_str() : nullptr;
  // A class given by atom is passed on as the atom; a class given by name is passed as the
  // registered spelling.
  csw.lpszClass = IsAtom(a.className) ? static_cast<LPCWSTR>(a.className) : a.cls->name.c_str();
  csa.lpszName = a.windowName ? titleA.c_str() : nullptr;
  csa.lpszClass = IsAtom(a.className) ? static_cast<LPCSTR>(a.className) : classA.c_str();
  LPARAM create = w->unicode ? reinterpret_cast<LPARAM>(&csw) : reinterpret_cast<LPARAM>(&csa);

  // A zero answer refuses the window. It then gets WM_NCDESTROY without WM_DESTROY, since
  // WM_CREATE was never sent; if the procedure destroyed the window itself, nothing is left to
  // undo.
  if (!Send(h, WM_NCCREATE, 0, create)) {
    if (Find(h)) {
      w->destroying = true;
      Send(h, WM_NCDESTROY, 0, 0);
      Forget(h);
    }
    return nullptr;
  }
  if (!Find(h) || w->destroying) return nullptr;
  RECT r = w->window;
  // With FALSE the parameter is a single RECT: it goes in as the window rectangle and comes back
  // as the client rectangle, both in screen coordinates.
  Send(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  if (!Find(h)) return nullptr;
  w->client = r;
  // Here -1 refuses the window, and the full destruction sequence runs because WM_NCCREATE was
  // already accepted.
  if (Send(h, WM_CREATE, 0, create) == -1) {
    Destroy(h);
    return nullptr;
  }
  if (!Find(h) || w->destroying) return nullptr;
  if (a.style & WS_VISIBLE) Show(h, SW_SHOW);
  // Showing runs the procedure too, so the window may be gone by now.
  return Find(h) ? h : nullptr;
}

void WindowManager::FillDesktop(const RECT& r) { display::Screen::Instance().Fill(ToScreen(r), display::Screen::kDesktopColor); }

bool WindowManager::Destroy(HWND h) {
  Window* w = Find(h);
  if (!w) return false;
  // A nested call, say from a WM_DESTROY handler, reports success without starting the sequence
  // again.
  if (w->destroying) return true;
  w->destroying = true;
  if (w->visible) {
    WINDOWPOS pos{h, nullptr, w->window.left, w->window.top, Width(w->window), Height(w->window),
                  SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER};
    Send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The state changes between the two position messages, so the second finds the window already
    // hidden, with nothing left to paint.
    w->visible = false;
    w->style &= ~WS_VISIBLE;
    w->update.Clear();
    FillDesktop(w->window);
    Send(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  }
  if (active_ == h) Deactivate(h);
  // Deactivate has already dropped the focus if this window was active; this covers a window that
  // had focus without being active.
  if (focus_ == h) {
    focus_ = nullptr;
    Send(h, WM_KILLFOCUS, 0, 0);
  }
  Send(h, WM_DESTROY, 0, 0);
  Send(h, WM_NCDESTROY, 0, 0);
  // Comes last because Send can reach the window only while it is in the map.
  Forget(h);
  return true;
}

void WindowManager::Forget(HWND h) {
  auto it = windows_.find(h);
  if (it == windows_.end()) return;
  Window* w = it->second.get();
  queue_.Forget(h);
  // Once this count reaches zero, ClassTable::Remove can drop the class.
  if (w->cls) --w->cls->windows;
  if (w->ownDc) gdi::DeleteDisplayDc(w->ownDc);
  w->ownDc = nullptr;
  // DCs from GetDc or BeginPaint that were not given back go with their window. A class DC stays,
  // as it belongs to the class.
  for (auto dc = commonDcs_.begin(); dc != commonDcs_.end();) {
    if (dc->second == h) {
      gdi::DeleteDisplayDc(dc->first);
      dc = commonDcs_.erase(dc);
    } else {
      ++dc;
    }
  }
  if (active_ == h) active_ = nullptr;
  if (focus_ == h) focus_ = nullptr;
  // The record is moved, not freed, because callers up the stack may still read it, for instance
  // its destroying flag.
  graveyard_.push_back(std::move(it->second));
  windows_.erase(it);
}

void WindowManager::Activate(HWND h) {
  if (active_ == h || !Find(h)) return;
  HWND previous = active_;
  if (previous) {
    // Cleared before the sends, so that a Deactivate for the old window from its own handler
    // returns at once.
    active_ = nullptr;
    Send(previous, WM_NCACTIVATE, FALSE, 0);
    Send(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
  }
  // WM_ACTIVATEAPP goes out only when the application as a whole becomes active, not on a switch
  // between two of its windows.
  if (!appActive_) {
    appActive_ = true;
    Send(h, WM_ACTIVATEAPP, TRUE, 0);
  }
  active_ = h;
  Send(h, WM_NCACTIVATE, TRUE, 0);
  Send(h, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
}

void WindowManager::Deactivate(HWND h) {
  if (active_ != h) return;
  active_ = nullptr;
  Send(h, WM_NCACTIVATE, FALSE, 0);
  Send(h, WM_ACTIVATE, WA_INACTIVE, 0);
  // No other window takes over here, so the application becomes inactive along with the window.
  if (appActive_) {
    appActive_ = false;
    Send(h, WM_ACTIVATEAPP, FALSE, 0);
  }
  if (focus_ == h) {
    focus_ = nullptr;
    Send(h, WM_KILLFOCUS, 0, 0);
  }
}

void WindowManager::SetFocus(HWND h) {
  if (focus_ == h) return;
  HWND previous = focus_;
  // Stored before either message, so a handler that asks for the focus already sees the new
  // window.
  focus_ = h;
  if (previous && Find(previous)) Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  if (h) Send(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
}

bool WindowManager::Show(HWND h, int command) {
  Window* w = Find(h);
  if (!w) return false;
  bool was = w->visible;
  bool show = command != SW_HIDE;
  // Commands other than SW_HIDE all show the window at its present rectangle; these few differ
  // just in leaving activation alone.
  bool activate = !(command == SW_SHOWNA || command == SW_SHOWNOACTIVATE || command == SW_SHOWMINNOACTIVE ||
                    command == SW_HIDE);
  if (w->destroying) return was;
  // Without a change of visibility no messages about showing are sent, though a show command can
  // still activate the window.
  if (show == was) {
    if (show && activate) Activate(h);
    return was;
  }
  Send(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (!Find(h) || w->destroying) return was;
  WINDOWPOS pos{h, nullptr, w->window.left, w->window.top, Width(w->window), Height(w->window),
                UINT(SWP_NOSIZE | SWP_NOMOVE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | (activate ? 0 : SWP_NOACTIVATE))};
  Send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!Find(h) || w->destroying) return was;
  if (show) {
    w->visible = true;
    w->style |= WS_VISIBLE;
    if (activate) Activate(h);
    if (!Find(h) || w->destroying) return was;
    // Invalidate ignores hidden windows, so the whole client area is added on showing. PaintNow
    // then has the frame and background drawn, and WM_PAINT follows through Peek or Update.
    w->update.Add(w->ClientArea(), true);
    PaintNow(h, true);
  } else {
    w->visible = false;
    w->style &= ~WS_VISIBLE;
    w->update.Clear();
    FillDesktop(w->window);
    if (active_ == h) Deactivate(h);
  }
  if (!Find(h) || w->destroying) return was;
  Send(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (show && !w->sizeMoveSent && Find(h) && !w->destroying) {
    // Set before sending, so that a handler which hides and shows the window again does not get
    // the pair twice.
    w->sizeMoveSent = true;
    Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->ClientWidth(), w->ClientHeight()));
    if (Find(h)) Send(h, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
  }
  return was;
}

bool WindowManager::SetPosition(HWND h, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(h);
  if (!w || w->destroying) return false;
  RECT old = w->window;
  WINDOWPOS pos{h, nullptr, x, y, cx, cy, flags};
  // The record always carries real values, even for the parts the flags exclude, so handlers can
  // read it without checking the flags.
  if (flags & SWP_NOMOVE) {
    pos.x = old.left;
    pos.y = old.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = Width(old);
    pos.cy = Height(old);
  }
  Send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!Find(h) || w->destroying) return false;
  // Read back from the record because the handler may have changed it. Negative sizes become zero.
  RECT now = {pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  bool moved = now.left != old.left || now.top != old.top;
  bool sized = Width(now) != Width(old) || Height(now) != Height(old);
  // WM_WINDOWPOSCHANGED then tells its handler which parts stayed the same.
  if (!moved) pos.flags |= SWP_NOMOVE;
  if (!sized) pos.flags |= SWP_NOSIZE;
  if (moved || sized) {
    RECT oldClient = w->client;
    NCCALCSIZE_PARAMS params{};
    // With TRUE the procedure gets the new window, old window and old client rectangles, and
    // leaves the new client rectangle in the first.
    params.rgrc[0] = now;
    params.rgrc[1] = old;
    params.rgrc[2] = oldClient;
    params.lppos = &pos;
    Send(h, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    if (!Find(h) || w->destroying) return false;
    w->window = now;
    w->client = params.rgrc[0];
    if (w->visible) {
      // The client's pixels go with the window (the part both sizes share); what the window left
      // is desktop again; the client area it did not have before becomes invalid.
      RECT kept = {0, 0, std::min(Width(oldClient), w->ClientWidth()), std::min(Height(oldClient), w->ClientHeight())};
      // Must run before the desktop fill below, which would wipe the pixels still to be copied
      // from the old place.
      if (moved) MoveScreenPixels(Offset(kept, oldClient.left, oldClient.top), {w->client.left, w->client.top});
      Subtract(old, now, [&](const RECT& band) { FillDesktop(band); });
      bool redraw = sized && (w->cls->style & (CS_HREDRAW | CS_VREDRAW));
      if (redraw) {
        w->update.Add(w->ClientArea(), true);
      } else {
        // Drops pending areas that a smaller client no longer contains.
        w->update.ClipTo(w->ClientArea());
        // Growing from 300 x 200 to 400 x 150 keeps 300 x 150, so just the 100-pixel strip on the
        // right becomes invalid.
        Subtract(w->ClientArea(), kept, [&](const RECT& band) { w->update.Add(band, true); });
      }
      PaintNow(h, true);
      if (!Find(h) || w->destroying) return false;
    }
    if (w->covered) w->cover = Intersect(w->cover, w->ClientArea());
  }
  Send(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return true;
}

void WindowManager::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = clock::Now();
  // Outside Reset, cursor_ changes only when Peek reaches a mouse event, so this is the last
  // position read from the queue, not the newest one pushed.
  m.pt = cursor_;
  queue_.Post(m);
}

// Looks for posted messages first, then quit, then input, and makes a WM_PAINT only when none of
// those gave a result.
bool WindowManager::Peek(MSG* out, HWND hwnd, UINT min, UINT max, bool remove) {
  // Destroyed windows are freed only here and in Reset. A message loop inside a procedure has a
  // depth above zero and leaves them for the outer loop.
  if (sendDepth_ == 0) graveyard_.clear();
  if (queue_.TakePosted(hwnd, min, max, remove, out)) return true;
  // The window and message filters do not apply to quit.
  if (queue_.TakeQuit(remove, out)) {
    out->time = clock::Now();
    out->pt = cursor_;
    return true;
  }
  InputEvent e;
  while (queue_.FrontInput(&e)) {
    Window* w = Find(e.hwnd);
    // Input for a window that is gone is dropped even when the caller only looks without removing.
    if (!w || w->destroying) {
      queue_.PopInput();
      continue;
    }
    // Input keeps its order: an event for another window stops the search instead of being
    // skipped, and painting is tried next.
    if (hwnd && e.hwnd != hwnd) break;
    MSG m{};
    m.hwnd = e.hwnd;
    m.time = e.time;
    if (e.kind == InputEvent::Kind::MouseMove) {
      // Whether this becomes a client or a non-client move is known only after the hit test, so a
      // filter admitting either one lets it through.
      if (!InFilter(WM_MOUSEMOVE, min, max) && !InFilter(WM_NCMOUSEMOVE, min, max)) break;
      // Taken off before the sends below, whose handlers may call Peek themselves and would meet
      // the same event again.
      if (remove) queue_.PopInput();
      cursor_ = e.screen;
      m.pt = e.screen;
      LPARAM at = MAKELPARAM(e.screen.x, e.screen.y);
      LRESULT hit = Send(e.hwnd, WM_NCHITTEST, 0, at);
      if (!Find(e.hwnd)) continue;
      Send(e.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(e.hwnd), MAKELPARAM(hit, WM_MOUSEMOVE));
      if (!Find(e.hwnd) || w->destroying) continue;
      if (hit == HTCLIENT) {
        m.message = WM_MOUSEMOVE;
        // With the client corner at (108, 81), a screen position of (130, 95) becomes (22, 14).
        m.lParam = MAKELPARAM(e.screen.x - w->client.left, e.screen.y - w->client.top);
      } else {
        m.message = WM_NCMOUSEMOVE;
        // A non-client move carries the hit code here and keeps screen coordinates.
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = at;
      }
    } else {
      m.message = e.kind == InputEvent::Kind::KeyDown ? WM_KEYDOWN : WM_KEYUP;
      if (!InFilter(m.message, min, max)) break;
      if (remove) queue_.PopInput();
      m.wParam = e.key;
      m.lParam = e.keyData;
      m.pt = cursor_;
    }
    *out = m;
    return true;
  }
  // WM_PAINT is made from the update region, not queued, so it comes back on each call until the
  // region is emptied, whatever `remove` says.
  if (InFilter(WM_PAINT, min, max)) {
    // The earliest-created visible window with something to paint.
    Window* paint = nullptr;
    for (auto& [candidate, w] : windows_) {
      if (hwnd && candidate != hwnd) continue;
      if (!w->visible || w->destroying || w->update.Empty()) continue;
      if (!paint || w->serial < paint->serial) paint = w.get();
    }
    if (paint) {
      *out = MSG{};
      out->hwnd = paint->handle;
      out->message = WM_PAINT;
      out->time = clock::Now();
      out->pt = cursor_;
      return true;
    }
  }
  return false;
}

bool WindowManager::Get(MSG* out, HWND hwnd, UINT min, UINT max) {
  // Waking up does not promise a match: the new input may be filtered out or belong to a destroyed
  // window, so Peek is asked again.
  for (;;) {
    if (Peek(out, hwnd, min, max, true)) return out->message != WM_QUIT;
    InputSource* input = CurrentInputSource();
    if (!input || !input->WaitForInput()) {
      // Nothing will ever come: the loop ends as if the program had quit.
      *out = MSG{};
      out->message = WM_QUIT;
      out->time = clock::Now();
      return false;
    }
  }
}

void WindowManager::Invalidate(HWND hwnd, const RECT* rect, bool erase) {
  // A null handle means every window, each in full; the rectangle is ignored.
  if (!hwnd) {
    for (HWND h : Windows()) Invalidate(h, nullptr, erase);
    return;
  }
  Window* w = Find(hwnd);
  // Hidden windows need no record of this, as Show invalidates the whole client area.
  if (!w || !w->visible) return;
  RECT r = rect ? Intersect(*rect, w->ClientArea()) : w->ClientArea();
  w->update.Add(r, erase);
}

void WindowManager::Validate(HWND hwnd, const RECT* rect) {
  Window* w = Find(hwnd);
  if (!w) return;
  if (rect) w->update.Remove(*rect);
  else w->update.Clear();
}

// The result says whether the window exists, not whether anything was painted.
bool WindowManager::Update(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return false;
  if (w->visible && !w->destroying && !w->update.Empty()) Send(hwnd, WM_PAINT, 0, 0);
  return true;
}

HDC WindowManager::SharedDc(Window* w, bool* common) {
  *common = false;
  // The class DC takes precedence over an own DC when a class asks for both. Either is made once
  // and kept, and `common` stays false to tell callers not to delete it.
  if (w->cls && (w->cls->style & CS_CLASSDC)) {
    if (!w->cls->classDc) w->cls->classDc = gdi::CreateDisplayDc(w->handle);
    return w->cls->classDc;
  }
  if (w->cls && (w->cls->style & CS_OWNDC)) {
    if (!w->ownDc) w->ownDc = gdi::CreateDisplayDc(w->handle);
    return w->ownDc;
  }
  HDC dc = gdi::CreateDisplayDc(w->handle);
  if (dc) {
    // This entry is what EndPaint, ReleaseDc and Forget go by when deciding to delete a DC.
    commonDcs_[dc] = w->handle;
    *common = true;
  }
  return dc;
}

void WindowManager::PaintNow(HWND h, bool frame) {
  Window* w = Find(h);
  if (!w || !w->visible) return;
  if (frame) Send(h, WM_NCPAINT, 1, 0);
  if (!Find(h) || w->destroying || !w->update.NeedsErase()) return;
  bool common = false;
  HDC dc = SharedDc(w, &common);
  std::vector<RECT> clip = w->update.Rects();
  gdi::SetDisplayDcPaintClip(dc, &clip);
  LRESULT erased = Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  if (common) {
    // Deletes only if the entry is still there: the erase handler may have released the DC, or
    // destroyed the window and its DCs with it.
    if (commonDcs_.erase(dc)) gdi::DeleteDisplayDc(dc);
  } else if (Find(h)) {
    // A kept DC outlives this call, so the paint clip is lifted. If the window is gone, its own DC
    // went with it.
    gdi::SetDisplayDcPaintClip(dc, nullptr);
  }
  if (Find(h)) w->update.EraseSent(erased != 0);
}

HDC WindowManager::BeginPaint(HWND h, PAINTSTRUCT* paint) {
  Window* w = Find(h);
  if (!w) return nullptr;
  bool common = false;
  HDC dc = SharedDc(w, &common);
  // Bounds and clip are taken before the erase message and the Clear below, since both can change
  // the region.
  RECT rc = w->update.Bounds();
  std::vector<RECT> clip = w->update.Rects();
  gdi::SetDisplayDcPaintClip(dc, &clip);
  BOOL erase = w->update.EraseOwed();
  if (w->update.NeedsErase()) {
    LRESULT erased = Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // A zero answer means the background was not erased, so fErase tells the program to do it.
    erase = erased == 0;
  }
  // Emptying the region here, before the program draws, stops Peek from making further WM_PAINTs,
  // while an Invalidate during the drawing still leads to a new one.
  if (Find(h)) w->update.Clear();
  std::memset(paint, 0, sizeof *paint);
  paint->hdc = dc;
  paint->fErase = erase;
  paint->rcPaint = rc;
  return dc;
}

bool WindowManager::EndPaint(HWND h, const PAINTSTRUCT* paint) {
  HDC dc = paint->hdc;
  if (!dc) return false;
  // The DC itself, not the window, decides what happens, so a common DC is deleted even if the
  // handle no longer matches.
  auto common = commonDcs_.find(dc);
  if (common != commonDcs_.end()) {
    commonDcs_.erase(common);
    gdi::DeleteDisplayDc(dc);
    return true;
  }
  Window* w = Find(h);
  if (!w) return true;
  if ((w->cls && dc == w->cls->classDc) || dc == w->ownDc) gdi::SetDisplayDcPaintClip(dc, nullptr);
  return true;
}

HDC WindowManager::GetDc(HWND hwnd) {
  if (!hwnd || hwnd == desktop_) {
    HDC dc = gdi::CreateDisplayDc(nullptr);
    // Screen DCs have no owning window, so Forget passes over them and they last until released or
    // Reset.
    if (dc) commonDcs_[dc] = nullptr;
    return dc;
  }
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  bool common = false;
  // A class or own DC handed out again, even inside BeginPaint, is clipped to the visible client
  // area only: the update region limits it only as BeginPaint's DC.
  HDC dc = SharedDc(w, &common);
  if (!common) gdi::SetDisplayDcPaintClip(dc, nullptr);
  return dc;
}

int WindowManager::ReleaseDc(HWND hwnd, HDC dc) {
  auto common = commonDcs_.find(dc);
  if (common != commonDcs_.end()) {
    commonDcs_.erase(common);
    gdi::DeleteDisplayDc(dc);
    return 1;
  }
  Window* w = Find(hwnd);
  // Class and own DCs count as released but stay alive for the next call.
  if (w && dc && ((w->cls && dc == w->cls->classDc) || dc == w->ownDc)) return 1;
  return 0;
}

void WindowManager::Cover(HWND hwnd, const RECT& rect) {
  Window* w = Find(hwnd);
  if (!w) return;
  RECT r = Intersect(rect, w->ClientArea());
  if (Empty(r)) return;
  // One rectangle stands for all covers, so a second one widens it; only the newly covered part is
  // painted below.
  w->cover = w->covered ? Union(w->cover, r) : r;
  w->covered = true;
  if (w->visible)
    display::Screen::Instance().Fill(ToScreen(Offset(r, w->client.left, w->client.top)), kCoverColor);
}

void WindowManager::Uncover(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !w->covered) return;
  w->covered = false;
  RECT r = w->cover;
  w->cover = {0, 0, 0, 0};
  // Nothing is redrawn at once: the area joins the update region, and the next WM_PAINT restores
  // it.
  Invalidate(hwnd, &r, true);
}

std::vector<RECT> WindowManager::VisibleClientRects(HWND hwnd) {
  if (!hwnd || hwnd == desktop_) return {ScreenBounds()};
  Window* w = Find(hwnd);
  if (!w || !w->visible) return {};
  RECT client = Intersect(w->client, ScreenBounds());
  if (Empty(client)) return {};
  std::vector<RECT> out;
  // The cover is kept in client coordinates and moved to the screen before it is cut out, which
  // can leave several rectangles, or none if it hides everything.
  if (w->covered) Subtract(client, Offset(w->cover, w->client.left, w->client.top), [&](const RECT& r) { out.push_back(r); });
  else out.push_back(client);
  return out;
}

}  // namespace tw::user
