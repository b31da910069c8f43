// Parsing of the TEXTWAYS_* settings: good values, unknown names and bad values.
#include "runtime/settings.h"

#include <gtest/gtest.h>

namespace tw::test {

namespace {

using tw::settings::LoadFrom;
using tw::settings::Settings;

// Gives LoadFrom explicit NAME=VALUE lists, so results do not depend on the environment the tests
// run in, and checks the Settings filled in or the message returned. Accepted values, defaults and
// refusals are covered in turn. Refusals are matched on the name the message must contain, not on
// its full wording.
TEST(Settings, GoodValuesAreRead) {
  Settings s;
  std::string error;
  // PATH lacks the TEXTWAYS_ prefix and must be passed over, not refused. The space before Isa and
  // the lower-case "scalar" are accepted as well.
  ASSERT_TRUE(LoadFrom({"TEXTWAYS_HOST=headless", "TEXTWAYS_SCRIPT=wait 10; close", "TEXTWAYS_TRACE=/tmp/t.txt",
                        "TEXTWAYS_COUNTERS=/tmp/c.txt",
                        "TEXTWAYS_FAIL=CreateTexture@3,LockRect", "TEXTWAYS_CAPS=MaxTextureWidth=512,HWTnL=0,D24S8=0",
                        "TEXTWAYS_DPI=120", "TEXTWAYS_ACP=1252", "TEXTWAYS_SCREEN=800x600",
                        "TEXTWAYS_RASTER=Threads=3, Isa=scalar,RectangleFit=0,DrawLikeLast=1,PendingClear=0,General=1",
                        "PATH=/bin"},
                       &s, &error))
      << error;
  EXPECT_EQ(s.host, tw::settings::HostKind::Headless);
  EXPECT_EQ(s.script, "wait 10; close");
  EXPECT_EQ(s.tracePath, "/tmp/t.txt");
  EXPECT_EQ(s.countersPath, "/tmp/c.txt");
  ASSERT_EQ(s.faults.size(), 2u);
  EXPECT_EQ(s.faults[0].name, "CreateTexture");
  EXPECT_EQ(s.faults[0].nth, 3u);
  EXPECT_EQ(s.faults[1].name, "LockRect");
  // An entry without @K leaves nth at 0, which means every call fails.
  EXPECT_EQ(s.faults[1].nth, 0u);
  EXPECT_EQ(s.caps.maxTextureWidth, 512u);
  // Capabilities that the list does not mention keep their defaults, here and for hal below.
  EXPECT_EQ(s.caps.maxTextureHeight, 4096u);
  EXPECT_FALSE(s.caps.hwTnL);
  EXPECT_FALSE(s.caps.d24s8);
  EXPECT_TRUE(s.caps.hal);
  EXPECT_EQ(s.dpi, 120);
  EXPECT_EQ(s.acp, 1252);
  EXPECT_EQ(s.screenWidth, 800);
  EXPECT_EQ(s.screenHeight, 600);
  EXPECT_EQ(s.raster.threads, 3);
  EXPECT_TRUE(s.raster.isaGiven);
  EXPECT_EQ(s.raster.isa, tw::d3d::raster::Isa::Scalar);
  EXPECT_TRUE(s.raster.generalGiven && s.raster.general);
  using tw::d3d::raster::Bit, tw::d3d::raster::Shortcut;
  // Only shortcuts set to 0 get a bit in off; DrawLikeLast=1 leaves its bit clear.
  EXPECT_EQ(s.raster.off, Bit(Shortcut::RectangleFit) | Bit(Shortcut::PendingClear));
}

TEST(Settings, DefaultsAndTheHostFollowTheDisplay) {
  Settings s;
  std::string error;
  ASSERT_TRUE(LoadFrom({}, &s, &error));
  EXPECT_EQ(s.host, tw::settings::HostKind::Headless);
  EXPECT_EQ(s.acp, 949);
  EXPECT_EQ(s.dpi, 96);
  EXPECT_EQ(s.screenWidth, 1280);
  // Without TEXTWAYS_HOST, the presence of DISPLAY selects the window host; the empty list above
  // gives the headless one.
  ASSERT_TRUE(LoadFrom({"DISPLAY=:0"}, &s, &error));
  EXPECT_EQ(s.host, tw::settings::HostKind::Window);
}

TEST(Settings, UnknownNamesAndBadValuesAreErrorsNamingThem) {
  // Each row breaks one rule: misspelt variables are errors rather than ignored, call numbers
  // start at 1, switches take only 0 or 1, and a key may not be given twice. For a bad key inside
  // a list, the message must name that key.
  struct Case {
    std::string entry;
    std::string named;  // what the message must name
  } cases[] = {
      {"TEXTWAYS_COLOUR=1", "TEXTWAYS_COLOUR"},
      {"TEXTWAYS_HOST=desktop", "TEXTWAYS_HOST"},
      {"TEXTWAYS_DPI=abc", "TEXTWAYS_DPI"},
      {"TEXTWAYS_DPI=5000", "TEXTWAYS_DPI"},
      {"TEXTWAYS_SCREEN=800", "TEXTWAYS_SCREEN"},
      {"TEXTWAYS_SCREEN=800x", "TEXTWAYS_SCREEN"},
      {"TEXTWAYS_FAIL=Explode", "Explode"},
      {"TEXTWAYS_FAIL=CreateTexture@0", "TEXTWAYS_FAIL"},
      {"TEXTWAYS_FAIL=CreateTexture@x", "TEXTWAYS_FAIL"},
      {"TEXTWAYS_CAPS=Speed=9", "Speed"},
      {"TEXTWAYS_CAPS=HWTnL=2", "HWTnL"},
      {"TEXTWAYS_ACP=-1", "TEXTWAYS_ACP"},
      {"TEXTWAYS_TRACE=", "TEXTWAYS_TRACE"},
      {"TEXTWAYS_COUNTERS=", "TEXTWAYS_COUNTERS"},
      {"TEXTWAYS_COUNTER=/tmp/c.txt", "TEXTWAYS_COUNTER"},
      {"TEXTWAYS_RASTER=Threads=0", "TEXTWAYS_RASTER"},
      {"TEXTWAYS_RASTER=Threads=four", "Threads"},
      {"TEXTWAYS_RASTER=Isa=NEON", "Isa"},
      {"TEXTWAYS_RASTER=Speed=1", "Speed"},
      {"TEXTWAYS_RASTER=RectangleFit=2", "RectangleFit"},
      {"TEXTWAYS_RASTER=RectangleFit", "TEXTWAYS_RASTER"},
      {"TEXTWAYS_RASTER=General=1,General=0", "General"},
      {"TEXTWAYS_RASTRE=General=1", "TEXTWAYS_RASTRE"},
  };
  for (const Case& c : cases) {
    Settings s;
    // 77 is neither the default 96 nor a value in the table, so storing either defaults or parsed
    // values before failing would show.
    s.dpi = 77;  // a failed parse leaves the output alone
    std::string error;
    // The host entry is valid, so outside the row that repeats TEXTWAYS_HOST the refusal can come
    // only from c.entry.
    EXPECT_FALSE(LoadFrom({"TEXTWAYS_HOST=headless", c.entry}, &s, &error)) << c.entry;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.entry << ": " << error;
    EXPECT_EQ(s.dpi, 77) << c.entry;
  }
}

}  // namespace

}  // namespace tw::test
