// Settings and scripts as a user gives them: a code page that does not exist, a script file that
// does not exist, a script file that starts with a byte-order mark, and input quoted safely in the
// message that refuses it (short, control bytes escaped, a NUL named).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace tw::test {

namespace {

using tw::test::RunProgram;

// Binary mode keeps the byte-order marks and NUL bytes of the tests as given. The stream is a
// temporary that closes at the end of its statement, so the bytes are in the file before a program
// is given the path.
std::string WriteFile(const std::string& name, const std::string& bytes) {
  std::string path = tw::test::TempPath(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(SettingsInput, EachIsAcceptedOrRefusedWithAMessage) {
  const std::string bom = WriteFile("bom.txt", "\xEF\xBB\xBFwait 20\nmove 5 5\n");
  const std::string badLine = WriteFile("bad.txt", "\xEF\xBB\xBFwait 20\njump\n");
  // The script rows fix how a value is told to be a file or commands: `nope.txt` is taken for a
  // file by its extension alone, while `close` and a `capture` command with a path in it are run
  // as inline scripts.
  struct Case {
    const char* what;
    std::vector<std::string> env;
    int exitCode;
    std::string errorText;  // all of stderr
  } cases[] = {
      {"an unknown code page", {"TEXTWAYS_ACP=12345"}, 2, "textways: TEXTWAYS_ACP: unknown code page '12345'\n"},
      {"a known code page", {"TEXTWAYS_ACP=1252"}, 0, ""},
      {"a missing script file", {"TEXTWAYS_SCRIPT=/tmp/textways-no-such/nope.txt"}, 2,
       "textways: TEXTWAYS_SCRIPT: no such file '/tmp/textways-no-such/nope.txt'\n"},
      {"a missing script file by extension", {"TEXTWAYS_SCRIPT=nope.txt"}, 2,
       "textways: TEXTWAYS_SCRIPT: no such file 'nope.txt'\n"},
      {"an inline command with a path in it", {"TEXTWAYS_SCRIPT=capture " + tw::test::TempPath("inline.png")}, 0, ""},
      {"an inline script of one word", {"TEXTWAYS_SCRIPT=close"}, 0, ""},
      {"a script file with a byte-order mark", {"TEXTWAYS_SCRIPT=" + bom}, 0, ""},
      {"a bad line after a byte-order mark", {"TEXTWAYS_SCRIPT=" + badLine}, 2,
       "textways: '" + badLine + "': script line 2: 'jump': unknown command 'jump'\n"},
      {"an escape sequence in a command", {"TEXTWAYS_SCRIPT=wait 1; \x1b[31mred"}, 2,
       "textways: script line 1, command 2: '\\x1b[31mred': unknown command '\\x1b[31mred'\n"},
      {"a control byte in a setting", {"TEXTWAYS_DPI=9\x07"}, 2, "textways: TEXTWAYS_DPI: bad value '9\\x07' (24 to 960)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows that set TEXTWAYS_SCRIPT expect their value to win over "wait 20"; the others run that
    // script.
    tw::test::RunResult r = RunProgram("gdi_text_basic", "wait 20", c.env);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.errorText;
    // The whole text is compared, so an accepted setting must also leave stderr empty.
    EXPECT_EQ(r.errorText, c.errorText);
  }
}

TEST(SettingsInput, AHugeWordIsQuotedShort) {
  // 5 << 20 is 5,242,880 bytes, the size the message must give after quoting the first 80.
  const std::string word(5 << 20, 'x');
  const std::string path = WriteFile("huge.txt", "wait 1\n" + word + "\n");
  tw::test::RunResult r = RunProgram("gdi_text_basic", "wait 20", {"TEXTWAYS_SCRIPT=" + path});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_LT(r.errorText.size(), 400u) << r.errorText.substr(0, 400);
  EXPECT_NE(r.errorText.find("script line 2: '" + std::string(80, 'x') + "'... (5242880 bytes)"), std::string::npos)
      << r.errorText.substr(0, 400);
}

TEST(SettingsInput, ANulByteIsNamed) {
  // The length is explicit because a plain literal would end at the NUL: 7 bytes for the first
  // line, 7 for `move 1 ` and the NUL make 15.
  const std::string path = WriteFile("nul.txt", std::string("wait 1\nmove 1 \0", 15) + "\n");
  tw::test::RunResult r = RunProgram("gdi_text_basic", "wait 20", {"TEXTWAYS_SCRIPT=" + path});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.errorText.find("'move 1 <NUL>'"), std::string::npos) << r.errorText;
  EXPECT_EQ(r.errorText.find('\0'), std::string::npos);
}

}  // namespace

}  // namespace tw::test
