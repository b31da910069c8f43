// tw_crt.h: the C run-time's string and formatting functions on 16-bit WCHAR, as the platform's
// run-time has them (part of windows.h). They overload glibc's wchar_t functions; they never call them.
#pragma once

#include <cstdarg>
#include <cstddef>

#ifndef _TRUNCATE
#define _TRUNCATE ((size_t)-1)
#endif
#ifndef STRUNCATE
#define STRUNCATE 80
#endif

size_t wcslen(const WCHAR* text);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
errno_t wcscpy_s(WCHAR* dest, size_t destSize, const WCHAR* source);
errno_t wcsncpy_s(WCHAR* dest, size_t destSize, const WCHAR* source, size_t count);
errno_t wcscat_s(WCHAR* dest, size_t destSize, const WCHAR* source);
// Formats in the C locale; supports %d %i %u %x %X %c %s (WCHAR*) %S (char*) %f %e %g %% with flags,
// width, precision and the l/h/ll size prefixes. Returns the length written, or -1 when it does not fit.
int swprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
int vswprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
int _snwprintf_s(WCHAR* buffer, size_t size, size_t count, const WCHAR* format, ...);
int sprintf_s(char* buffer, size_t size, const char* format, ...);
int tw_vsprintf_s(char* buffer, size_t size, const char* format, va_list args);
errno_t strcpy_s(char* dest, size_t destSize, const char* source);
errno_t _mbsnbcpy_s(unsigned char* dest, size_t destSize, const unsigned char* source, size_t count);

template <size_t N>
errno_t wcscpy_s(WCHAR (&dest)[N], const WCHAR* source) { return wcscpy_s(dest, N, source); }
template <size_t N>
errno_t wcsncpy_s(WCHAR (&dest)[N], const WCHAR* source, size_t count) { return wcsncpy_s(dest, N, source, count); }
template <size_t N>
int sprintf_s(char (&buffer)[N], const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = tw_vsprintf_s(buffer, N, format, args);
  va_end(args);
  return n;
}
template <size_t N>
errno_t _mbsnbcpy_s(unsigned char (&dest)[N], const unsigned char* source, size_t count) {
  return _mbsnbcpy_s(dest, N, source, count);
}
