// The frame log: a line for each dispatch that drew or presented, holding what grew during it.
#include "runtime/counters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace tw::test {

namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CounterLog, WritesAFrameOnlyForDispatchesThatDrewWithTheirDeltas) {
  namespace c = tw::counters;
  const std::string path = "/tmp/tw-counters-test-" + std::to_string(getpid());
  c::Reset();
  c::Current().textureCreations = 5;  // before the log opens: not in any frame
  ASSERT_TRUE(c::Open(path));
  EXPECT_TRUE(c::Logging());

  c::Current().stateChanges += 3;  // states alone are no frame: they go into the next one
  c::EndDispatch(7);
  c::Current().draws += 2;
  c::Current().primitives += 4;
  c::Current().pixelsShaded += 40000;
  c::Current().presents += 1;
  c::EndDispatch(120);
  c::EndDispatch(3);               // nothing happened
  c::Current().textCalls += 1;
  c::Current().glyphsCached += 6;
  c::EndDispatch(50);
  ASSERT_TRUE(c::Close());
  EXPECT_FALSE(c::Logging());

  const std::vector<std::string> lines = Lines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("frame cpu-us=120 draws=2 primitives=4 vertices=0 stateChanges=0 ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" pixelsShaded=40000 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" presents=1 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" textureCreations=0 "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("frame cpu-us=50 draws=0 ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" glyphsCached=6 "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(" textCalls=1 "), std::string::npos) << lines[1];
  unlink(path.c_str());
}

TEST(CounterLog, AFullDiskIsReportedAtClose) {
  namespace c = tw::counters;
  c::Reset();
  ASSERT_TRUE(c::Open("/dev/full"));
  for (int i = 0; i < 2000; ++i) {  // more than a stdio buffer
    c::Current().draws += 1;
    c::EndDispatch(1);
  }
  EXPECT_FALSE(c::Close());
  EXPECT_FALSE(c::Open("/nonexistent-folder/counters.txt"));
}

}  // namespace

}  // namespace tw::test
