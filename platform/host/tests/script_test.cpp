/*
 * Checks the script parser from text to command list: the fields of each kind of command, key
 * names, the expansion of repeat blocks, and error messages. Scripts that must parse go through
 * one helper that reports the parser's error; bad ones call the parser directly and compare the
 * message. Line numbers are checked throughout, because a command keeps the line it was written on
 * even after expansion.
 */
#include <gtest/gtest.h>

#include "host/script.h"

namespace tw::test {

using host::Command;
using host::CommandKind;
using host::KeyFromName;
using host::ParseScript;
namespace {

std::vector<Command> Parse(const std::string& text) {
  std::vector<Command> out;
  std::string error;
  // EXPECT, as gtest's ASSERT macros need a function returning void; after a failure the caller
  // still gets whatever was parsed.
  EXPECT_TRUE(ParseScript(text, &out, &error)) << error;
  return out;
}

TEST(Script, ParsesEveryCommandWithSemicolonsNewlinesAndComments) {
  auto c = Parse(
      "wait 100; move 60 -5  # the first line\n"
      "\n"
      "# a comment line\n"
      "key Space;key f1; key Z ;key 7\n"
      "invalidate; invalidate 1 2 3 4\n"
      "cover 5 6 7 8; uncover\n"
      "resize 740 580\n"
      "capture out/a.png; capture-window w.png; close");
  // By script line: 2 from the first, 4 keys, 2 invalidates, 2 for cover and uncover, 1 resize and
  // 3 from the last.
  ASSERT_EQ(c.size(), 14u);
  EXPECT_EQ(c[0].kind, CommandKind::Wait);
  EXPECT_EQ(c[0].milliseconds, 100u);
  EXPECT_EQ(c[1].kind, CommandKind::Move);
  EXPECT_EQ(c[1].x, 60);
  EXPECT_EQ(c[1].y, -5);
  EXPECT_EQ(c[1].line, 1);
  EXPECT_EQ(c[2].key, UINT(VK_SPACE));
  EXPECT_EQ(c[2].line, 4);
  EXPECT_EQ(c[3].key, UINT(VK_F1));
  EXPECT_EQ(c[4].key, UINT('Z'));
  EXPECT_EQ(c[5].key, UINT('7'));
  // Without numbers, invalidate means the whole client area; with four, the given rectangle.
  EXPECT_TRUE(c[6].wholeClient);
  EXPECT_FALSE(c[7].wholeClient);
  EXPECT_EQ(c[7].x + c[7].y + c[7].width + c[7].height, 10);
  EXPECT_EQ(c[8].kind, CommandKind::Cover);
  EXPECT_EQ(c[8].height, 8);
  EXPECT_EQ(c[9].kind, CommandKind::Uncover);
  EXPECT_EQ(c[10].kind, CommandKind::Resize);
  EXPECT_EQ(c[10].width, 740);
  EXPECT_EQ(c[11].kind, CommandKind::Capture);
  EXPECT_EQ(c[11].file, "out/a.png");
  EXPECT_EQ(c[12].kind, CommandKind::CaptureWindow);
  EXPECT_EQ(c[13].kind, CommandKind::Close);
  EXPECT_EQ(c[13].line, 8);
}

TEST(Script, KeyNames) {
  struct Case {
    const char* name;
    // 0 stands for an unknown name. Letters match in either case, function keys run from F1 to
    // F12, and other names of two characters, the empty one and punctuation give 0.
    UINT key;
  } cases[] = {{"Esc", VK_ESCAPE}, {"F1", VK_F1}, {"F12", VK_F12}, {"Space", VK_SPACE}, {"Enter", VK_RETURN},
               {"A", 'A'}, {"z", 'Z'}, {"0", '0'}, {"9", '9'}, {"F13", 0}, {"F0", 0}, {"AB", 0}, {"", 0}, {"-", 0}};
  for (const Case& c : cases) EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
}

TEST(Script, RepeatBlocksNestAndExpand) {
  auto c = Parse("repeat 2\n move 1 1\n repeat 3; wait 5; end\nend\nrepeat 0; key A; end; close");
  std::vector<CommandKind> kinds;
  for (const Command& x : c) kinds.push_back(x.kind);
  using K = CommandKind;
  // Each outer round gives one move and three waits, twice over; `repeat 0` drops its key, and the
  // close follows: 9 commands.
  EXPECT_EQ(kinds, (std::vector<K>{K::Move, K::Wait, K::Wait, K::Wait, K::Move, K::Wait, K::Wait, K::Wait, K::Close}));
  EXPECT_EQ(c[1].line, 3);
}

TEST(Script, BadLinesNameTheLineAndItsNumber) {
  struct Case {
    const char* text;
    // Looked for anywhere in the message, so a case may give only a part of it. The command's
    // number appears only where the line holds several. The nested repeats would make 10^12 waits
    // and must be refused, not expanded.
    const char* error;
  } cases[] = {
      {"bogus", "script line 1: 'bogus': unknown command 'bogus'"},
      {"wait 1\nwait x", "script line 2: 'wait x': bad number 'x'"},
      {"wait 1\n\nwait -3", "script line 3: 'wait -3': bad number '-3'"},
      {"wait 1; key Foo", "script line 1, command 2: 'key Foo': unknown key 'Foo'"},
      {"move 1", "script line 1: 'move 1': expected 2 numbers"},
      {"invalidate 1 2 3", "script line 1: 'invalidate 1 2 3': expected 4 numbers"},
      {"cover 1 2 -3 4", "bad number '-3'"},
      {"resize 0 10", "script line 1: 'resize 0 10': bad number '0'"},
      {"capture", "script line 1: 'capture': expected one file name"},
      {"close now", "script line 1: 'close now': takes no arguments"},
      {"# fine\nend", "script line 2: 'end': 'end' without 'repeat'"},
      {"repeat 2\nwait 1", "script line 1: 'repeat 2': 'repeat' without 'end'"},
      {"repeat x\nend", "script line 1: 'repeat x': expected 'repeat N'"},
      {"repeat 1000000; repeat 1000000; wait 1; end; end", "expands to more than"},
  };
  for (const Case& c : cases) {
    std::vector<Command> out;
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, &out, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(Script, EmptyScriptIsNoCommands) {
  EXPECT_TRUE(Parse("").empty());
  // Empty commands between semicolons are skipped, not reported as unknown.
  EXPECT_TRUE(Parse(" ; ;\n# nothing\n").empty());
}

}  // namespace
}  // namespace tw::test
