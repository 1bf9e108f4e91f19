// The program frame's start-up and shutdown order and its output, observed
// through the headless backend and the heap seam.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/headless/headless.h"
#include "show/show.h"
#include "video/heap.h"

namespace {

std::vector<std::string> Events;

void* LoggingAlloc(size_t bytes) {
  Events.push_back("alloc " + std::to_string(bytes));
  return std::malloc(bytes);
}
void LoggingFree(void* block) {
  Events.push_back("free");
  std::free(block);
}

std::string ReadAll(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

TEST(FrameTest, StartUpAndShutdownOrder) {
  Events.clear();
  hw::headless::Reset();
  std::FILE* console = std::tmpfile();
  hw::headless::SetConsole(console);
  hw::headless::SetModeHook([](uint8_t mode) { Events.push_back("mode " + std::to_string(mode)); });
  hw::headless::SetKeyWaitHook([] { Events.push_back("key"); });
  SetHeapSeam(LoggingAlloc, LoggingFree);

  EXPECT_EQ(RunProgram(), 0);
  SetHeapSeam(nullptr, nullptr);

  std::vector<std::string> expected;
  for (int i = 0; i < 7; ++i) expected.push_back("alloc 4620");
  expected.insert(expected.end(), {"alloc 64000", "alloc 64000", "mode 19"});
  // The show runs here; it takes no memory.
  for (int i = 0; i < 7; ++i) expected.push_back("free");
  expected.insert(expected.end(), {"key", "mode 3", "free", "free"});
  EXPECT_EQ(Events, expected);

  // The only output: the echo of the key, the credit line, CR LF.
  EXPECT_EQ(ReadAll(console), std::string(" ") + CreditLine + "\r\n");
  std::fclose(console);
  hw::headless::Reset();
}

int AllocationsBeforeFailure = 0;
void* FailingAlloc(size_t bytes) {
  if (AllocationsBeforeFailure-- == 0) return nullptr;
  return std::malloc(bytes);
}

TEST(FrameDeathTest, HeapExhaustionEndsTheRunBeforeGraphicsMode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The first slot, the last slot, either screen.
  for (int failing : {0, 6, 7, 8}) {
    EXPECT_EXIT(
        {
          hw::headless::Reset();
          hw::headless::SetModeHook([](uint8_t) { std::fputs("MODE SWITCH\n", stderr); });
          AllocationsBeforeFailure = failing;
          SetHeapSeam(FailingAlloc, nullptr);
          RunProgram();
        },
        ::testing::ExitedWithCode(203),
        ::testing::AllOf(::testing::HasSubstr("Runtime error 203"),
                         ::testing::Not(::testing::HasSubstr("MODE SWITCH"))))
        << "allocation " << failing;
  }
}

}  // namespace
