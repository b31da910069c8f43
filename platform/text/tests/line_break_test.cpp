// Line-break opportunities in the scripts the programs show.
#include "text/line_break.h"

#include <gtest/gtest.h>

namespace tw::test {

namespace {

using Breaks = std::vector<size_t>;

TEST(LineBreak, LatinKoreanAndJapanese) {
  struct Case {
    std::u16string text;
    Breaks breaks;
  } cases[] = {
      {u"Hello big world", {6, 10, 15}},
      {u"퇴근전 커밋!", {4, 7}},                  // Korean words stay whole
      {u"퇴근전 커밋!..asFF.고고씽", {4, 14, 17}},  // after the full stop, not inside 고고씽
      {u"日本語の文章", {1, 2, 3, 4, 5, 6}},      // between ideographs and kana
      {u"こんにちは。世界", {1, 2, 3, 4, 6, 7, 8}},  // never before the full stop
      {u"A", {1}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tw::text::LineBreakOpportunities(c.text), c.breaks);
}

}  // namespace

}  // namespace tw::test
