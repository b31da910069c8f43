// linebreak: ICU's line-break iterator (one per thread, kept), with Korean kept whole between spaces.
#include "text/line_break.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace tw::text {
namespace {

icu::BreakIterator* LineIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), error));
    if (U_FAILURE(error)) made.reset();
    return made;
  }();
  return iterator.get();
}

bool IsHangul(char16_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
}

}  // namespace

std::vector<size_t> LineBreakOpportunities(std::u16string_view text) {
  std::vector<size_t> breaks;
  if (text.empty()) return breaks;
  icu::BreakIterator* iterator = LineIterator();
  if (!iterator) {
    breaks.push_back(text.size());
    return breaks;
  }
  icu::UnicodeString alias(false, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()));
  iterator->setText(alias);
  for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) {
    size_t offset = static_cast<size_t>(at);
    // Korean words are not broken between their syllables, only where ICU allows it otherwise
    // (after spaces and punctuation), as Korean text is wrapped.
    if (offset < text.size() && IsHangul(text[offset - 1]) && IsHangul(text[offset])) continue;
    breaks.push_back(offset);
  }
  // The iterator must not keep pointing into the caller's text.
  iterator->setText(icu::UnicodeString());
  if (breaks.empty() || breaks.back() != text.size()) breaks.push_back(text.size());
  return breaks;
}

}  // namespace tw::text
