// Exported kernel32 pieces: the module handle, MulDiv, string lengths, the tick count, Sleep, the
// last error and debug output.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "runtime/clock.h"
#include "runtime/codepage.h"
#include "runtime/trace.h"
#include "user/user_internal.h"
#include "user/user_state.h"

namespace {

// The process's one module; GetModuleHandle(NULL) returns it.
HMODULE Module() {
  // The handle is the address of the module field inside the shared state, so it is non-null and
  // stays the same from call to call. The moduleNamed flag limits the registration with the trace
  // to the first request.
  tw::user::UserState& state = tw::user::State();
  HMODULE h = reinterpret_cast<HMODULE>(&state.module);
  if (!state.moduleNamed) {
    tw::trace::Register(h, "HINSTANCE");
    state.moduleNamed = true;
  }
  return h;
}

// Returned by reference, so the same helper serves to read the code and to set it.
DWORD& LastError() { return tw::user::State().lastError; }

}  // namespace

HINSTANCE tw::user::ModuleHandle() { return Module(); }

HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
  tw::trace::Call call("GetModuleHandleW");
  call.Arg(tw::trace::Wide(name));
  // Only the program itself is loaded; other module names are not found.
  if (name) {
    // The error code is stored before the result is returned, so a caller that sees null can ask
    // GetLastError at once. A successful call leaves the earlier code untouched.
    LastError() = 126;  // ERROR_MOD_NOT_FOUND
    return call.Result(static_cast<HMODULE>(nullptr));
  }
  return call.Result(Module());
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  tw::trace::Call call("GetModuleHandleA");
  call.Arg(tw::trace::Ansi(name));
  if (name) {
    LastError() = 126;
    return call.Result(static_cast<HMODULE>(nullptr));
  }
  return call.Result(Module());
}

// A return of -1 is ambiguous: it is also the proper answer for, say, MulDiv(-1, 1, 1).
int WINAPI MulDiv(int number, int numerator, int denominator) {
  tw::trace::Call call("MulDiv");
  call.Arg(int64_t(number)).Arg(int64_t(numerator)).Arg(int64_t(denominator));
  // The 64-bit product divided with rounding half away from zero; -1 on a zero divisor or overflow.
  if (denominator == 0) return call.Result(-1);
  // Widening one factor first makes the multiplication 64-bit. Two 32-bit factors give at most
  // 2^62 in magnitude, so neither the product nor its negation below can overflow.
  int64_t product = int64_t(number) * numerator;
  int64_t d = denominator;
  // The sign is set aside and the division works on magnitudes, since adding half the divisor
  // rounds away from zero only for non-negative values. A zero product with a negative divisor
  // counts as negative here, but negating 0 still gives 0.
  bool negative = (product < 0) != (d < 0);
  uint64_t p = uint64_t(product < 0 ? -product : product), q = uint64_t(d < 0 ? -d : d);
  // For 5 * 1 / 2 this is (5 + 1) / 2 = 3, and for -5 the same 3 is negated to -3. For 7 * 1 / 3
  // it is (7 + 1) / 3 = 2.
  uint64_t result = (p + q / 2) / q;
  // The negative side reaches one further, to 2147483648, because an int can hold -2147483648 but
  // not its positive counterpart.
  if (result > 0x7FFFFFFFull + (negative ? 1 : 0)) return call.Result(-1);
  int64_t signedResult = negative ? -int64_t(result) : int64_t(result);
  return call.Result(int(signedResult));
}

int WINAPI lstrlenW(LPCWSTR text) {
  tw::trace::Call call("lstrlenW");
  call.Arg(tw::trace::Wide(text));
  // Null counts as an empty string and is not an error; the last error is not touched.
  if (!text) return call.Result(0);
  int n = 0;
  while (text[n]) ++n;
  return call.Result(n);
}

int WINAPI lstrlenA(LPCSTR text) {
  tw::trace::Call call("lstrlenA");
  call.Arg(tw::trace::Ansi(text));
  if (!text) return call.Result(0);
  int n = 0;
  while (text[n]) ++n;
  return call.Result(n);
}

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteCount, LPWSTR wide, int wideCount) {
  tw::trace::Call call("MultiByteToWideChar");
  call.Arg(int64_t(codePage)).Arg(int64_t(flags)).Arg(int64_t(byteCount)).Arg(int64_t(wideCount));
  // -1 is the one negative byte count accepted, and a count of 0 is refused. A null output buffer
  // is allowed only with wideCount 0, which asks for the size.
  if (!bytes || byteCount == 0 || byteCount < -1 || wideCount < 0 || (wideCount > 0 && !wide) ||
      !(codePage == CP_ACP || tw::codepage::Supported(int(codePage)))) {
    LastError() = ERROR_INVALID_PARAMETER;
    return call.Result(0);
  }
  // -1: up to the NUL, which is converted too.
  const size_t length = byteCount < 0 ? std::char_traits<char>::length(bytes) + 1 : size_t(byteCount);
  const std::string_view text(bytes, length);
  if ((flags & MB_ERR_INVALID_CHARS) && codePage == CP_UTF8 && !tw::codepage::IsUtf8(text)) {
    LastError() = ERROR_NO_UNICODE_TRANSLATION;
    return call.Result(0);
  }
  const std::u16string units = tw::codepage::ToUtf16(text.data(), int(text.size()), int(codePage));
  // The size query returns the count of UTF-16 units needed. For "abc" with byteCount -1 that is
  // 4, as the NUL is part of the converted text.
  if (wideCount == 0) return call.Result(int(units.size()));
  // The size is checked before anything is copied, so a buffer that is too small is left
  // unwritten.
  if (units.size() > size_t(wideCount)) {
    LastError() = ERROR_INSUFFICIENT_BUFFER;
    return call.Result(0);
  }
  // No terminator is appended: with an explicit byteCount the output ends in a NUL only if the
  // input bytes did.
  std::copy(units.begin(), units.end(), wide);
  return call.Result(int(units.size()));
}

DWORD WINAPI GetTickCount() {
  tw::trace::Call call("GetTickCount");
  // The same clock stamps the input events, so tick counts and event times can be compared.
  return call.Result(static_cast<DWORD>(tw::clock::Now()));
}

void WINAPI Sleep(DWORD milliseconds) {
  tw::trace::Call call("Sleep");
  call.Arg(int64_t(milliseconds));
  // Real time passes; a virtual clock does not move (only the script's waits move it).
  timespec ts{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
  // Splitting the time keeps the nanosecond field below one billion, as nanosleep requires: 1500
  // ms becomes 1 s and 500000000 ns.
  nanosleep(&ts, nullptr);
}

DWORD WINAPI GetLastError() {
  tw::trace::Call call("GetLastError");
  return call.Result(LastError());
}

void WINAPI SetLastError(DWORD error) {
  tw::trace::Call call("SetLastError");
  call.Arg(int64_t(error));
  LastError() = error;
}

void WINAPI OutputDebugStringA(LPCSTR text) {
  tw::trace::Call call("OutputDebugStringA");
  call.Arg(tw::trace::Ansi(text));
}

void WINAPI OutputDebugStringW(LPCWSTR text) {
  tw::trace::Call call("OutputDebugStringW");
  call.Arg(tw::trace::Wide(text));
}
