// codepage: ICU converters, one per code page and thread, opened on first use and kept. ICU running
// out of memory throws std::bad_alloc, so a conversion never quietly gives less than its text.
//
// The ASCII shortcut: bytes that are all below 0x80 decode as themselves, without ICU, in a code
// page whose converter ICU itself showed, when it was opened, to map each of those bytes alone to
// the same code point and to hold no state between characters (a single- or multi-byte table
// converter with no lead byte below 0x80). Code pages where that is not so (EBCDIC, the ISO-2022
// and UTF-7 forms, IBM tables that move the control codes) always go through ICU.
#include "runtime/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "runtime/settings.h"

namespace tw::codepage {
namespace {

constexpr int kUtf8 = 65001;
constexpr UChar kReplacement = 0xFFFD;

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

void ThrowIfOutOfMemory(UErrorCode error) {
  if (error == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
}

// Every byte sequence the code page does not define decodes to one U+FFFD.
void ReplaceInvalid(const void*, UConverterToUnicodeArgs* args, const char*, int32_t, UConverterCallbackReason reason,
                    UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
  *error = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, error);
}

UConverter* Open(int cp) {
  UErrorCode error = U_ZERO_ERROR;
  std::string name = "windows-" + std::to_string(cp);
  UConverter* converter = ucnv_open(name.c_str(), &error);
  ThrowIfOutOfMemory(error);
  // windows-949 resolves through an ambiguous alias: a warning, not a failure.
  if (U_FAILURE(error) || !converter) {
    error = U_ZERO_ERROR;
    name = "cp" + std::to_string(cp);
    converter = ucnv_open(name.c_str(), &error);
    ThrowIfOutOfMemory(error);
  }
  if (U_FAILURE(error) || !converter) return nullptr;
  error = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter, ReplaceInvalid, nullptr, nullptr, nullptr, &error);
  error = U_ZERO_ERROR;
  ucnv_setSubstChars(converter, "?", 1, &error);
  return converter;
}

// Whether ICU decodes every run of bytes below 0x80 as those bytes in `converter`'s code page: a
// table converter without state between characters, none of whose lead bytes is below 0x80, that
// maps each of the 128 bytes to itself.
bool AsciiDecodesAsItself(UConverter* converter) {
  const UConverterType type = ucnv_getType(converter);
  if (type != UCNV_SBCS && type != UCNV_DBCS && type != UCNV_MBCS && type != UCNV_LATIN_1 && type != UCNV_US_ASCII)
    return false;
  UErrorCode error = U_ZERO_ERROR;
  if (type == UCNV_DBCS || type == UCNV_MBCS) {
    UBool starters[256] = {};
    ucnv_getStarters(converter, starters, &error);
    if (U_FAILURE(error)) return false;
    for (int b = 0; b < 0x80; ++b)
      if (starters[b]) return false;
  }
  char bytes[0x80];
  UChar units[0x80 + 1];
  for (int b = 0; b < 0x80; ++b) bytes[b] = static_cast<char>(b);
  for (int b = 0; b < 0x80; ++b) {  // each byte alone, from the initial state
    error = U_ZERO_ERROR;
    ucnv_reset(converter);
    if (ucnv_toUChars(converter, units, 0x80 + 1, bytes + b, 1, &error) != 1 || U_FAILURE(error) || units[0] != b)
      return false;
  }
  error = U_ZERO_ERROR;  // and all of them in one run
  ucnv_reset(converter);
  if (ucnv_toUChars(converter, units, 0x80 + 1, bytes, 0x80, &error) != 0x80 || U_FAILURE(error)) return false;
  for (int b = 0; b < 0x80; ++b)
    if (units[b] != b) return false;
  return true;
}

struct Decoder {
  ConverterPtr converter;  // null when ICU has none for the code page
  bool asciiAsItself = false;
};

// The thread's decoder for `cp`, opened and judged on first use.
Decoder& DecoderFor(int cp) {
  thread_local std::map<int, Decoder> cache;
  thread_local int lastCp = 0;
  thread_local Decoder* last = nullptr;
  if (last && lastCp == cp) return *last;
  auto found = cache.find(cp);
  if (found == cache.end()) {
    Decoder decoder{ConverterPtr(Open(cp))};
    if (decoder.converter) decoder.asciiAsItself = AsciiDecodesAsItself(decoder.converter.get());
    found = cache.emplace(cp, std::move(decoder)).first;
  }
  lastCp = cp;
  last = &found->second;
  return *last;
}

// The thread's converter for `cp`, reset, or null when ICU has none.
UConverter* Converter(int cp) {
  UConverter* converter = DecoderFor(cp).converter.get();
  if (converter) ucnv_reset(converter);
  return converter;
}

std::atomic<bool> asciiShortcut{true};

// Eight bytes at a time: a byte's top bit stays in its place in `any`, the last few bytes' in the lowest.
bool AllBelow0x80(const char* bytes, size_t length) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    any |= word;
  }
  for (; i < length; ++i) any |= static_cast<unsigned char>(bytes[i]);
  return (any & 0x8080808080808080ull) == 0;
}

// Each byte as the code point of its value (ASCII as itself, other bytes as Latin-1).
std::u16string Widened(const char* bytes, size_t length) {
  std::u16string text(length, u'\0');
  char16_t* out = text.data();
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return text;
}

int Resolve(int cp) { return cp == 0 ? Ansi() : cp; }

}  // namespace

int Ansi() { return settings::Get().acp; }

bool Supported(int cp) { return cp == kUtf8 || DecoderFor(cp).converter != nullptr; }

void UseAsciiShortcut(bool on) { asciiShortcut.store(on, std::memory_order_relaxed); }

bool AsciiShortcutHolds(int cp) {
  cp = Resolve(cp);
  return cp != kUtf8 && DecoderFor(cp).asciiAsItself;
}

std::u16string ToUtf16(const char* bytes, int count, int cp) {
  if (!bytes) return {};
  size_t length = count < 0 ? std::char_traits<char>::length(bytes) : static_cast<size_t>(count);
  cp = Resolve(cp);
  if (cp == kUtf8) return Utf8ToUtf16(std::string_view(bytes, length));
  Decoder& decoder = DecoderFor(cp);
  if (decoder.asciiAsItself && asciiShortcut.load(std::memory_order_relaxed) && AllBelow0x80(bytes, length))
    return Widened(bytes, length);
  UConverter* converter = decoder.converter.get();
  if (converter) ucnv_reset(converter);
  if (!converter) return Widened(bytes, length);  // no converter: bytes as Latin-1, so nothing is lost silently
  std::u16string text(length + 1, u'\0');  // a byte never yields more than one UTF-16 unit here
  UErrorCode error = U_ZERO_ERROR;
  int32_t written = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()),
                                  bytes, static_cast<int32_t>(length), &error);
  if (error == U_BUFFER_OVERFLOW_ERROR) {
    text.assign(static_cast<size_t>(written) + 1, u'\0');
    error = U_ZERO_ERROR;
    ucnv_reset(converter);
    written = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()), bytes,
                            static_cast<int32_t>(length), &error);
  }
  ThrowIfOutOfMemory(error);
  if (U_FAILURE(error)) return {};
  text.resize(static_cast<size_t>(written));
  return text;
}

std::u16string RecentDecodes::ToUtf16(const char* bytes, int count, int cp) {
  if (!bytes) return {};
  const size_t length = count < 0 ? std::char_traits<char>::length(bytes) : static_cast<size_t>(count);
  if (length > kLongestBytes) return codepage::ToUtf16(bytes, count, cp);
  cp = Resolve(cp);
  const std::string_view key(bytes, length);
  Entry* oldest = &entries_[0];
  for (Entry& e : entries_) {
    if (e.valid && e.cp == cp && e.bytes == key) {
      e.used = ++clock_;
      return e.text;
    }
    if (!e.valid || (oldest->valid && e.used < oldest->used)) oldest = &e;
  }
  std::u16string text = codepage::ToUtf16(bytes, static_cast<int>(length), cp);
  Entry& slot = *oldest;  // kept only once both copies are made: what throws keeps nothing
  slot.valid = false;
  slot.bytes.assign(key);
  slot.text = text;
  slot.cp = cp;
  slot.used = ++clock_;
  slot.valid = true;
  return text;
}

std::string FromUtf16(std::u16string_view text, int cp) {
  cp = Resolve(cp);
  if (cp == kUtf8) return Utf16ToUtf8(text);
  UConverter* converter = Converter(cp);
  if (!converter) {
    std::string bytes;
    for (char16_t c : text) bytes += c < 0x100 ? static_cast<char>(c) : '?';
    return bytes;
  }
  std::string bytes(text.size() * 4 + 1, '\0');
  UErrorCode error = U_ZERO_ERROR;
  int32_t written = ucnv_fromUChars(converter, bytes.data(), static_cast<int32_t>(bytes.size()),
                                    reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                                    &error);
  ThrowIfOutOfMemory(error);
  if (U_FAILURE(error) && error != U_STRING_NOT_TERMINATED_WARNING) return {};
  bytes.resize(static_cast<size_t>(written));
  return bytes;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string bytes(text.size() * 3 + 1, '\0');
  int32_t written = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strToUTF8WithSub(bytes.data(), static_cast<int32_t>(bytes.size()), &written,
                     reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), kReplacement,
                     nullptr, &error);
  if (U_FAILURE(error)) return {};
  bytes.resize(static_cast<size_t>(written));
  return bytes;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string units(text.size() + 1, u'\0');
  int32_t written = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &written,
                       text.data(), static_cast<int32_t>(text.size()), kReplacement, nullptr, &error);
  if (U_FAILURE(error)) return {};
  units.resize(static_cast<size_t>(written));
  return units;
}

bool IsUtf8(std::string_view text) {
  // A preflight (no room for the result): well-formed text overflows, malformed text is refused.
  int32_t needed = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8(nullptr, 0, &needed, text.data(), static_cast<int32_t>(text.size()), &error);
  return error == U_BUFFER_OVERFLOW_ERROR || error == U_STRING_NOT_TERMINATED_WARNING || U_SUCCESS(error);
}

}  // namespace tw::codepage
