// winmm's timer: timeGetTime reads the platform clock the host installed (virtual headless,
// monotonic in a window). The resolution calls succeed and change nothing: the clock has 1 ms steps.
#include <mmsystem.h>

#include "runtime/clock.h"
#include "runtime/trace.h"

DWORD WINAPI timeGetTime() {
  tw::trace::Call call("timeGetTime");
  return call.Result(static_cast<DWORD>(tw::clock::Now()));
}

UINT WINAPI timeBeginPeriod(UINT period) {
  tw::trace::Call call("timeBeginPeriod");
  call.Arg(int64_t(period));
  return call.Result(static_cast<UINT>(period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR));
}

UINT WINAPI timeEndPeriod(UINT period) {
  tw::trace::Call call("timeEndPeriod");
  call.Arg(int64_t(period));
  return call.Result(static_cast<UINT>(period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR));
}
