// The tests' own entry point. Defined in the test executable itself, so that the platform's process
// entry (which runs a program's WinMain) is not linked in from the platform library.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
