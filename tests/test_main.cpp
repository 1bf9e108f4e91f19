// Every test program runs on the headless backend of the stand-in.
#include <gtest/gtest.h>

#include "backends/headless/headless.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  hw::headless::Install();
  return RUN_ALL_TESTS();
}
