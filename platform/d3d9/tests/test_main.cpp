// The tests' own entry: the platform library also holds the programs' process entry, which must
// not be linked into a test.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
