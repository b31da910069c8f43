// crt: the C run-time's string and formatting functions on 16-bit WCHAR, with the platform's
// documented error behaviour: a bad argument (null pointer, zero size, a result that does not fit)
// returns EINVAL or ERANGE and, where a destination exists, leaves it an empty string; _TRUNCATE
// copies what fits and returns STRUNCATE. Nothing here calls glibc's wchar_t functions, and the
// formatting is that of the C locale (a point as the decimal separator, no grouping).
#include <windows.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/codepage.h"
#include "runtime/trace.h"

namespace {

// ---- formatting ------------------------------------------------------------------------------------

struct Spec {
  // The flags of one conversion, in the order '-', '+', ' ', '#', '0'.
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  int precision = -1;  // -1: none
  enum class Size { Default, Char, Short, Long, LongLong, Pointer } size = Size::Default;
};

// A count of zero or less adds nothing, so callers may pass width minus length unchecked.
template <typename Char>
void Pad(std::basic_string<Char>* out, int count, Char fill) {
  if (count > 0) out->append(static_cast<size_t>(count), fill);
}

// Places `body` (with `prefix`: sign, 0x) in the field, padding per the flags.
template <typename Char>
void Emit(std::basic_string<Char>* out, const Spec& spec, const std::string& prefix, const std::string& body,
          bool zeroPadAllowed) {
  int length = static_cast<int>(prefix.size() + body.size());
  int padding = spec.width - length;
  auto append = [out](const std::string& ascii) {
    for (char c : ascii) out->push_back(static_cast<Char>(static_cast<unsigned char>(c)));
  };
  // '-' wins over '0': a left-aligned field is filled with spaces on the right.
  if (spec.left) {
    append(prefix);
    append(body);
    Pad(out, padding, static_cast<Char>(' '));
  } else if (spec.zero && zeroPadAllowed) {
    // The zeros go between sign and digits: %05d of -42 has prefix "-", body "42" and padding 2,
    // which gives "-0042".
    append(prefix);
    Pad(out, padding, static_cast<Char>('0'));
    append(body);
  } else {
    Pad(out, padding, static_cast<Char>(' '));
    append(prefix);
    append(body);
  }
}

// Takes the value as an unsigned magnitude and a sign, and keeps sign and base marker in the
// prefix, apart from the digits. %#06x of 255 has prefix "0x" and body "ff", and Emit puts two
// zeros between them: "0x00ff".
template <typename Char>
void FormatInteger(std::basic_string<Char>* out, const Spec& spec, char conversion, uint64_t magnitude,
                   bool negative) {
  int base = 10;
  if (conversion == 'x' || conversion == 'X' || conversion == 'p') base = 16;
  if (conversion == 'o') base = 8;
  // The longest result, a 64-bit value in octal, has 22 digits, so the conversion cannot run out
  // of room and ec is not tested.
  char digits[32];
  auto [end, ec] = std::to_chars(digits, digits + sizeof(digits), magnitude, base);
  std::string body(digits, end);
  if (conversion == 'X' || conversion == 'p')
    for (char& c : body) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (spec.precision >= 0) {
    // Precision is the least number of digits: %.3d of 7 gives "007", and %.0d of 0 gives no
    // digits at all.
    if (spec.precision == 0 && magnitude == 0) body.clear();
    if (static_cast<int>(body.size()) < spec.precision) body.insert(0, spec.precision - body.size(), '0');
  }
  std::string prefix;
  bool isSigned = conversion == 'd' || conversion == 'i';
  if (isSigned) {
    if (negative)
      prefix = "-";
    else if (spec.plus)
      prefix = "+";
    else if (spec.space)
      prefix = " ";
  }
  if (spec.alternate && magnitude != 0) {
    if (conversion == 'x') prefix = "0x";
    if (conversion == 'X') prefix = "0X";
    // '#' with octal needs one leading zero, which the precision may have supplied already: 8
    // becomes "010" under %#o, and stays "0010" under %#.4o.
    if (conversion == 'o' && (body.empty() || body[0] != '0')) body.insert(0, "0");
  }
  // A precision switches the '0' flag off: %05.2d of 7 gives three spaces and "07".
  Emit(out, spec, prefix, body, spec.precision < 0);
}

// Formats the absolute value with to_chars, which ignores the locale, and leaves the sign to the
// prefix so that zero padding can follow it.
template <typename Char>
void FormatFloat(std::basic_string<Char>* out, const Spec& spec, char conversion, double value) {
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(conversion)));
  bool upper = conversion != lower;
  int precision = spec.precision < 0 ? 6 : spec.precision;
  // signbit, unlike a comparison with zero, also sees the sign of -0.0, which prints as
  // "-0.000000".
  bool negative = std::signbit(value);
  double magnitude = negative ? -value : value;
  std::string body;
  bool finite = std::isfinite(magnitude);
  if (!finite) {
    body = std::isnan(magnitude) ? "nan" : "inf";
  } else {
    std::chars_format format = lower == 'f'   ? std::chars_format::fixed
                               : lower == 'e' ? std::chars_format::scientific
                                              : std::chars_format::general;
    // In C, %g with precision 0 means precision 1.
    if (lower == 'g' && precision == 0) precision = 1;
    // The largest double has 309 digits before the point; with the default six decimals that makes
    // 316 characters.
    char digits[400];
    auto [end, ec] = std::to_chars(digits, digits + sizeof(digits), magnitude, format, precision);
    body.assign(digits, ec == std::errc() ? end : digits);
    // '#' asks for a point even where no decimals follow. It goes before an exponent: %#.0e of 3
    // turns "3e+00" into "3.e+00".
    if (spec.alternate && body.find('.') == std::string::npos) {
      size_t exponent = body.find('e');
      body.insert(exponent == std::string::npos ? body.size() : exponent, ".");
    }
  }
  if (upper)
    for (char& c : body) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
  // Infinity and NaN are never padded with zeros: %05f of infinity gives two spaces and "inf".
  Emit(out, spec, prefix, body, finite);
}

// Here precision is the largest number of units taken, and padding is spaces whatever the '0' flag
// says. %-5.2s of "abc" gives "ab" and three spaces.
template <typename Char>
void AppendText(std::basic_string<Char>* out, const Spec& spec, const std::u16string& text) {
  size_t length = text.size();
  if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < length) length = spec.precision;
  int padding = spec.width - static_cast<int>(length);
  if (!spec.left) Pad(out, padding, static_cast<Char>(' '));
  for (size_t i = 0; i < length; ++i) {
    char16_t c = text[i];
    if constexpr (sizeof(Char) == 1)
      out->push_back(static_cast<Char>(c < 0x100 ? c : '?'));  // the C locale has no wider bytes
    else
      out->push_back(static_cast<Char>(c));
  }
  if (spec.left) Pad(out, padding, static_cast<Char>(' '));
}

// A null string prints as "(null)" instead of being read.
std::u16string WideArgument(const WCHAR* text) {
  return text ? std::u16string(text) : std::u16string(u"(null)");
}
std::u16string NarrowArgument(const char* text) {
  // The C locale: each byte is one character.
  std::u16string wide;
  if (!text) return u"(null)";
  for (; *text; ++text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return wide;
}

// Formats `format` with the arguments into `out`. %s and %c take the function's own character type,
// %S and %C the other one (h forces narrow, l/w wide). Returns false for an unknown conversion.
template <typename Char>
bool Format(std::basic_string<Char>* out, const Char* format, va_list args) {
  constexpr bool kWide = sizeof(Char) == 2;
  for (const Char* p = format; *p; ++p) {
    if (*p != '%') {
      out->push_back(*p);
      continue;
    }
    ++p;
    Spec spec;
    // Flags may come in any order and repeat. A leading '0' is taken here, so the width that
    // follows begins with another digit.
    for (;; ++p) {
      if (*p == '-') spec.left = true;
      else if (*p == '+') spec.plus = true;
      else if (*p == ' ') spec.space = true;
      else if (*p == '#') spec.alternate = true;
      else if (*p == '0') spec.zero = true;
      else break;
    }
    if (*p == '*') {
      spec.width = va_arg(args, int);
      // A negative width argument means left alignment: -8 acts as the flag '-' with width 8.
      if (spec.width < 0) {
        spec.left = true;
        spec.width = -spec.width;
      }
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') spec.width = spec.width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
      ++p;
      // A point with no digits after it means precision 0, not the default.
      spec.precision = 0;
      if (*p == '*') {
        spec.precision = va_arg(args, int);
        // A negative precision argument counts as no precision given.
        if (spec.precision < 0) spec.precision = -1;
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p++ - '0');
      }
    }
    int wideness = 0;  // -1 narrow, +1 wide, for %s and %c
    if (*p == 'h') {
      ++p;
      spec.size = Spec::Size::Short;
      wideness = -1;
      if (*p == 'h') {
        ++p;
        spec.size = Spec::Size::Char;
      }
    } else if (*p == 'l') {
      ++p;
      spec.size = Spec::Size::Long;  // 32-bit, as the platform's long
      wideness = 1;
      if (*p == 'l') {
        ++p;
        spec.size = Spec::Size::LongLong;
      }
    } else if (*p == 'w') {
      ++p;
      wideness = 1;
    } else if (*p == 'I' && p[1] == '6' && p[2] == '4') {
      p += 3;
      spec.size = Spec::Size::LongLong;
    } else if (*p == 'I' && p[1] == '3' && p[2] == '2') {
      // The size stays Default, which already reads a 32-bit argument.
      p += 3;
    } else if (*p == 'I' || *p == 'z' || *p == 't' || *p == 'j') {
      // This test must follow those for I64 and I32: taking the 'I' of "%I64d" alone would leave
      // '6' as the conversion.
      spec.size = *p == 'j' ? Spec::Size::LongLong : Spec::Size::Pointer;
      ++p;
    }
    // Units from 0x80 up become '?', an unknown conversion. A plain cast would keep the low byte,
    // and 0x0164 would pass for 'd'. A format that ends after '%' arrives here as NUL and is
    // refused too.
    char conversion = *p < 0x80 ? static_cast<char>(*p) : '?';
    switch (conversion) {
      case '%':
        out->push_back(static_cast<Char>('%'));
        break;
      case 'd':
      case 'i': {
        int64_t value;
        switch (spec.size) {
          case Spec::Size::LongLong: value = va_arg(args, long long); break;
          case Spec::Size::Pointer: value = va_arg(args, intptr_t); break;
          // Short and char arguments arrive promoted to int and are cut back to their size: %hd of
          // 65537 prints 1.
          case Spec::Size::Short: value = static_cast<short>(va_arg(args, int)); break;
          case Spec::Size::Char: value = static_cast<signed char>(va_arg(args, int)); break;
          default: value = va_arg(args, int); break;
        }
        // Negated as unsigned, because negating the smallest int64_t as a signed value overflows;
        // this way it gives 2^63.
        uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        FormatInteger(out, spec, conversion, magnitude, value < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        uint64_t value;
        switch (spec.size) {
          case Spec::Size::LongLong: value = va_arg(args, unsigned long long); break;
          case Spec::Size::Pointer: value = va_arg(args, uintptr_t); break;
          case Spec::Size::Short: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
          case Spec::Size::Char: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
          default: value = va_arg(args, unsigned); break;
        }
        FormatInteger(out, spec, conversion, value, false);
        break;
      }
      case 'p': {
        Spec pointer = spec;
        // Two digits per byte, so a pointer of 8 bytes prints as 16 upper-case digits, padded with
        // zeros and without "0x".
        pointer.precision = static_cast<int>(sizeof(void*) * 2);
        FormatInteger(out, pointer, 'p', reinterpret_cast<uintptr_t>(va_arg(args, void*)), false);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        FormatFloat(out, spec, conversion, va_arg(args, double));
        break;
      case 'c':
      case 'C': {
        bool wide = wideness != 0 ? wideness > 0 : (conversion == 'c') == kWide;
        int value = va_arg(args, int);
        // A narrow character keeps only its low byte. A value of 0 still adds one unit, a NUL that
        // counts in the text's length.
        std::u16string text(1, wide ? static_cast<char16_t>(value) : static_cast<char16_t>(value & 0xFF));
        AppendText(out, spec, text);
        break;
      }
      case 's':
      case 'S': {
        // Without a size prefix the letter decides: in a wide function %s is wide and %S narrow,
        // in a narrow function the reverse. The argument is read through the chosen pointer type,
        // so a wrong choice would misread the caller's string.
        bool wide = wideness != 0 ? wideness > 0 : (conversion == 's') == kWide;
        std::u16string text = wide ? WideArgument(va_arg(args, const WCHAR*)) : NarrowArgument(va_arg(args, const char*));
        AppendText(out, spec, text);
        break;
      }
      default:
        // Formatting stops here, since the type of this argument is unknown and those after it
        // could not be found. The text so far stays in out, and the callers drop it.
        return false;  // unknown conversion (and %n, which writes memory): an invalid format
    }
  }
  return true;
}

// Counts units, not bytes, up to the terminator; text must not be null.
template <typename Char>
size_t Length(const Char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// Copies `count` units and a terminator; the caller has checked the room.
template <typename Char>
void CopyTerminated(Char* dest, const Char* source, size_t count) {
  // memmove, so that source and destination may overlap.
  std::memmove(dest, source, count * sizeof(Char));
  dest[count] = 0;
}

// Sets errno and hands the code back, so that a caller can report both in one return.
errno_t Fail(errno_t code) {
  errno = code;
  return code;
}

template <typename Char>
errno_t CopyString(Char* dest, size_t destSize, const Char* source) {
  if (!dest || destSize == 0) return Fail(EINVAL);
  if (!source) {
    dest[0] = 0;
    return Fail(EINVAL);
  }
  size_t length = Length(source);
  // The terminator needs a unit too: "abc" fits a destination of 4, while a size of 3 gives ERANGE
  // and an empty string.
  if (length >= destSize) {
    dest[0] = 0;
    return Fail(ERANGE);
  }
  CopyTerminated(dest, source, length);
  return 0;
}

// strncpy_s semantics: at most `count` units of source, or with _TRUNCATE what fits.
// `boundary` shortens a length so that a multi-byte character is never cut (identity for wide text).
template <typename Char, typename Boundary>
errno_t CopyCounted(Char* dest, size_t destSize, const Char* source, size_t count, Boundary boundary) {
  // Nothing to copy into nowhere is a success; the null checks below would refuse it.
  if (!dest && destSize == 0 && !source && count == 0) return 0;
  if (!dest || destSize == 0) return Fail(EINVAL);
  if (!source) {
    dest[0] = 0;
    return Fail(EINVAL);
  }
  size_t length = 0;
  // The scan stops at the limit, so a source of at least count units needs no terminator. With
  // _TRUNCATE it need not look beyond destSize, as more could not be stored.
  size_t limit = count == _TRUNCATE ? destSize : count;
  while (length < limit && source[length]) ++length;
  if (count == _TRUNCATE) {
    if (length >= destSize) {  // does not fit with its terminator
      // With size 4, "abcd" is cut to "abc" and its terminator; boundary may shorten it further.
      CopyTerminated(dest, source, boundary(source, destSize - 1));
      return STRUNCATE;
    }
  } else if (length >= destSize) {
    // The count clips the source before the fit is judged. With size 4, a count of 3 on "abcdef"
    // stores "abc", but a count of 4 leaves no room for the terminator and empties the
    // destination.
    dest[0] = 0;
    return Fail(ERANGE);
  }
  CopyTerminated(dest, source, boundary(source, length));
  return 0;
}

size_t WholeUnits(const WCHAR*, size_t length) { return length; }

// Whether the byte opens a two-byte character in one of these double-byte code pages; in the
// others each byte stands alone.
bool IsLeadByte(int cp, unsigned char byte) {
  switch (cp) {
    case 949:
    case 936:
    case 950:
      return byte >= 0x81 && byte <= 0xFE;
    case 932:
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    default:
      return false;
  }
}

// The longest prefix of at most `length` bytes that ends on a character boundary of the ANSI code page.
size_t WholeCharacters(const unsigned char* text, size_t length) {
  int cp = tw::codepage::Ansi();
  // The walk starts at the beginning because a second byte can have the value of a lead byte, so a
  // boundary cannot be found by looking back from the end.
  size_t at = 0;
  while (at < length) {
    // A lead byte followed by NUL counts as one byte, which keeps the walk from stepping over the
    // terminator.
    size_t size = IsLeadByte(cp, text[at]) && text[at + 1] ? 2 : 1;
    // A character that would pass the limit is left out whole: in code page 949, B0 A1 B0 A1 with
    // length 3 gives 2.
    if (at + size > length) break;
    at += size;
  }
  return at;
}

// Stores formatted text into a buffer of `size` units per the _s rules: the whole text must fit.
template <typename Char>
int StoreWhole(Char* buffer, size_t size, const std::basic_string<Char>& text, bool ok) {
  // Checked first, because the failures below store an empty string and need a place for it.
  if (!buffer || size == 0) {
    errno = EINVAL;
    return -1;
  }
  if (!ok) {
    buffer[0] = 0;
    errno = EINVAL;
    return -1;
  }
  // Unlike FormatWide, nothing is kept of a text that does not fit.
  if (text.size() >= size) {
    buffer[0] = 0;
    errno = ERANGE;
    return -1;
  }
  CopyTerminated(buffer, text.data(), text.size());
  return static_cast<int>(text.size());
}

// The common body of vswprintf and swprintf. A text that is too long is stored cut and gives -1
// without setting errno; an unknown conversion empties the buffer and sets EINVAL.
int FormatWide(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
  if (!buffer || !format) {
    errno = EINVAL;
    return -1;
  }
  std::u16string text;
  bool ok = Format(&text, format, args);
  // With no room at all the buffer is left untouched, as even a terminator would not fit.
  if (count == 0) return -1;
  if (!ok) {
    buffer[0] = 0;
    errno = EINVAL;
    return -1;
  }
  if (text.size() >= count) {  // does not fit: as much as fits, terminated, and a failure
    // With count 4, "hello" is stored as "hel".
    CopyTerminated(buffer, text.data(), count - 1);
    return -1;
  }
  CopyTerminated(buffer, text.data(), text.size());
  return static_cast<int>(text.size());
}

}  // namespace

size_t wcslen(const WCHAR* text) {
  tw::trace::Call call("wcslen");
  // The argument's text is built only when the trace is being written.
  if (call.Writes()) call.Arg(tw::trace::Wide(text));
  if (!text) return call.Result(static_cast<size_t>(0));
  return call.Result(Length(text));
}

int wcscmp(const WCHAR* a, const WCHAR* b) {
  tw::trace::Call call("wcscmp");
  if (call.Writes()) call.Arg(tw::trace::Wide(a)).Arg(tw::trace::Wide(b));
  if (!a || !b) return call.Result(0);  // invalid parameters: no ordering
  while (*a && *a == *b) ++a, ++b;
  // The loop ends at the first difference or at a shared terminator. The terminator is the
  // smallest unit, so a prefix sorts first: "ab" against "abc" gives -1.
  return call.Result(*a < *b ? -1 : *a > *b ? 1 : 0);
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
  tw::trace::Call call("wcsncmp");
  if (call.Writes()) call.Arg(tw::trace::Wide(a)).Arg(tw::trace::Wide(b)).Arg(static_cast<int64_t>(count));
  if (count == 0 || !a || !b) return call.Result(0);
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return call.Result(a[i] < b[i] ? -1 : 1);
    // Both strings ended here, equal so far; reading on would pass their terminators.
    if (!a[i]) break;
  }
  return call.Result(0);
}

errno_t wcscpy_s(WCHAR* dest, size_t destSize, const WCHAR* source) {
  tw::trace::Call call("wcscpy_s");
  if (call.Writes()) call.Arg(static_cast<const void*>(dest)).Arg(static_cast<int64_t>(destSize)).Arg(tw::trace::Wide(source));
  return call.Result(CopyString(dest, destSize, source));
}

errno_t wcsncpy_s(WCHAR* dest, size_t destSize, const WCHAR* source, size_t count) {
  tw::trace::Call call("wcsncpy_s");
  if (call.Writes())
    call.Arg(static_cast<const void*>(dest)).Arg(static_cast<int64_t>(destSize)).Arg(tw::trace::Wide(source))
        .Arg(count == _TRUNCATE ? std::string("_TRUNCATE") : std::to_string(count));
  // For 16-bit text WholeUnits leaves the length as it is, so the cut falls exactly at the limit.
  return call.Result(CopyCounted(dest, destSize, source, count, WholeUnits));
}

errno_t wcscat_s(WCHAR* dest, size_t destSize, const WCHAR* source) {
  tw::trace::Call call("wcscat_s");
  if (call.Writes()) call.Arg(static_cast<const void*>(dest)).Arg(static_cast<int64_t>(destSize)).Arg(tw::trace::Wide(source));
  if (!dest || destSize == 0) return call.Result(Fail(EINVAL));
  if (!source) {
    dest[0] = 0;
    return call.Result(Fail(EINVAL));
  }
  // The search is held to destSize, since the destination may lack a terminator.
  size_t used = 0;
  while (used < destSize && dest[used]) ++used;
  if (used == destSize) {  // the destination is not terminated within its size
    dest[0] = 0;
    return call.Result(Fail(EINVAL));
  }
  size_t length = Length(source);
  // A destination of 6 holding "abc" takes "de" (3 + 2 = 5). With "def" the sum is 6, there is no
  // unit for the terminator, and the old text is cleared as well.
  if (used + length >= destSize) {
    dest[0] = 0;
    return call.Result(Fail(ERANGE));
  }
  CopyTerminated(dest + used, source, length);
  return call.Result(0);
}

int vswprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
  tw::trace::Call call("vswprintf");
  if (call.Writes()) call.Arg(static_cast<const void*>(buffer)).Arg(static_cast<int64_t>(count)).Arg(tw::trace::Wide(format));
  int written = FormatWide(buffer, count, format, args);
  // A result of 0 or more means the buffer is not null and holds the whole text, so it can be read
  // for the trace.
  if (call.Writes() && written >= 0) call.Out("text=" + tw::trace::Wide(buffer));
  return call.Result(written);
}

int swprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
  tw::trace::Call call("swprintf");
  if (call.Writes()) call.Arg(static_cast<const void*>(buffer)).Arg(static_cast<int64_t>(count)).Arg(tw::trace::Wide(format));
  va_list args;
  va_start(args, format);
  // Calls FormatWide rather than vswprintf, so that the trace shows one call, under this
  // function's own name.
  int written = FormatWide(buffer, count, format, args);
  va_end(args);
  if (call.Writes() && written >= 0) call.Out("text=" + tw::trace::Wide(buffer));
  return call.Result(written);
}

int _snwprintf_s(WCHAR* buffer, size_t size, size_t count, const WCHAR* format, ...) {
  tw::trace::Call call("_snwprintf_s");
  if (call.Writes())
    call.Arg(static_cast<const void*>(buffer)).Arg(static_cast<int64_t>(size))
        .Arg(count == _TRUNCATE ? std::string("_TRUNCATE") : std::to_string(count)).Arg(tw::trace::Wide(format));
  if (!buffer || size == 0 || !format) {
    // A null format still leaves an empty string when there is a buffer to hold it.
    if (buffer && size > 0) buffer[0] = 0;
    errno = EINVAL;
    return call.Result(-1);
  }
  std::u16string text;
  va_list args;
  va_start(args, format);
  bool ok = Format(&text, format, args);
  va_end(args);
  if (!ok) {
    buffer[0] = 0;
    errno = EINVAL;
    return call.Result(-1);
  }
  int result;
  if (count == _TRUNCATE) {
    // What fits is stored: with size 4, "hello" becomes "hel" and the result is -1, while "abc" is
    // stored whole and gives 3.
    size_t stored = text.size() < size ? text.size() : size - 1;
    CopyTerminated(buffer, text.data(), stored);
    result = stored < text.size() ? -1 : static_cast<int>(stored);
  } else {
    // Here count is the most units to store, and the terminator comes on top. With size 4, "hello"
    // and count 3 store "hel"; count 4 fails with ERANGE and an empty buffer.
    size_t stored = text.size() < count ? text.size() : count;
    if (stored >= size) {  // the count itself does not fit the buffer
      buffer[0] = 0;
      errno = ERANGE;
      return call.Result(-1);
    }
    CopyTerminated(buffer, text.data(), stored);
    // A text cut by count is stored but still reported as -1.
    result = stored < text.size() ? -1 : static_cast<int>(stored);
  }
  if (call.Writes()) call.Out("text=" + tw::trace::Wide(buffer));
  return call.Result(result);
}

int tw_vsprintf_s(char* buffer, size_t size, const char* format, va_list args) {
  // Traced as sprintf_s, which passes its arguments on to this function and opens no traced call
  // itself.
  tw::trace::Call call("sprintf_s");
  if (call.Writes()) call.Arg(static_cast<const void*>(buffer)).Arg(static_cast<int64_t>(size)).Arg(tw::trace::Ansi(format));
  // The format has to be checked before Format reads it; a null buffer or zero size is left to
  // StoreWhole.
  if (!format) {
    if (buffer && size > 0) buffer[0] = 0;
    errno = EINVAL;
    return call.Result(-1);
  }
  std::string text;
  bool ok = Format(&text, format, args);
  int written = StoreWhole(buffer, size, text, ok);
  if (call.Writes() && written >= 0) call.Out("text=" + tw::trace::Ansi(buffer));
  return call.Result(written);
}

int sprintf_s(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int written = tw_vsprintf_s(buffer, size, format, args);
  va_end(args);
  return written;
}

errno_t strcpy_s(char* dest, size_t destSize, const char* source) {
  tw::trace::Call call("strcpy_s");
  if (call.Writes()) call.Arg(static_cast<const void*>(dest)).Arg(static_cast<int64_t>(destSize)).Arg(tw::trace::Ansi(source));
  return call.Result(CopyString(dest, destSize, source));
}

errno_t _mbsnbcpy_s(unsigned char* dest, size_t destSize, const unsigned char* source, size_t count) {
  tw::trace::Call call("_mbsnbcpy_s");
  if (call.Writes())
    call.Arg(static_cast<const void*>(dest)).Arg(static_cast<int64_t>(destSize))
        .Arg(tw::trace::Ansi(reinterpret_cast<const char*>(source)))
        .Arg(count == _TRUNCATE ? std::string("_TRUNCATE") : std::to_string(count));
  // Sizes and count are in bytes, and WholeCharacters moves the cut back to a character boundary:
  // in code page 949, a count of 3 on two two-byte characters copies 2 bytes.
  return call.Result(CopyCounted(dest, destSize, source, count, WholeCharacters));
}
