// Fault injection: a listed operation fails every call, NAME@K only its K-th.
#include "runtime/faults.h"

#include <gtest/gtest.h>

#include "runtime/platform_reset.h"
#include "runtime/settings.h"

namespace tw::test {

namespace {

// Checks how ShouldFail matches calls against the fault list of the settings in force. The list
// and the call counts outlive a single test, so the fixture resets the platform on both sides of
// each one.
class FaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { tw::platform::Reset(); }
  void TearDown() override { tw::platform::Reset(); }
};

TEST_F(FaultsTest, NthCallOnlyAndEveryCall) {
  tw::settings::Mutable().faults = {{"CreateTexture", 3}, {"LockRect", 0}};
  std::vector<bool> texture, lock, other;
  for (int i = 0; i < 5; ++i) {
    texture.push_back(tw::faults::ShouldFail("CreateTexture"));
    lock.push_back(tw::faults::ShouldFail("LockRect"));
    other.push_back(tw::faults::ShouldFail("CreateDevice"));
  }
  EXPECT_EQ(texture, (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(lock, (std::vector<bool>(5, true)));
  EXPECT_EQ(other, (std::vector<bool>(5, false)));

  // Only the counts are cleared; the fault list stays, so the third call from here fails again.
  tw::faults::Reset();  // counting starts again
  EXPECT_FALSE(tw::faults::ShouldFail("CreateTexture"));
  EXPECT_FALSE(tw::faults::ShouldFail("CreateTexture"));
  EXPECT_TRUE(tw::faults::ShouldFail("CreateTexture"));
}

TEST_F(FaultsTest, TwoEntriesForOneNameBothCount) {
  // The call that the first entry fails must still count for the second; otherwise the second
  // would strike on call 3 instead of call 2.
  tw::settings::Mutable().faults = {{"CreateDevice", 1}, {"CreateDevice", 2}};
  EXPECT_TRUE(tw::faults::ShouldFail("CreateDevice"));
  EXPECT_TRUE(tw::faults::ShouldFail("CreateDevice"));
  EXPECT_FALSE(tw::faults::ShouldFail("CreateDevice"));
}

}  // namespace

}  // namespace tw::test
