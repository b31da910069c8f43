// mmsystem.h: the Windows multimedia timer (winmm) as the programs use it.
#pragma once

#include <windows.h>

#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97

// Milliseconds since an arbitrary start, as an unsigned 32-bit count that wraps after about 49.7 days.
DWORD WINAPI timeGetTime();
UINT WINAPI timeBeginPeriod(UINT period);
UINT WINAPI timeEndPeriod(UINT period);
