// The machine clock on its own: when refreshes fall among the drawing, what
// they show, and the DAC's latch. The expected figures are worked out here
// from each machine's clock rate and costs as published in README.md.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "hw/headless/headless.h"
#include "hw/hw.h"
#include "video/palette.h"
#include "video/screens.h"

namespace {

using Record = std::vector<uint8_t>;

class MachineClockTest : public ::testing::Test {
 protected:
  void Start(const char* machine) {
    hw::headless::Reset();
    ASSERT_TRUE(hw::SelectMachine(machine));
    hw::headless::SetRefreshSink(
        [this](const uint8_t* record, const hw::Picture&) { shown.emplace_back(record, record + 64768); });
    SetGraphicsMode();
  }
  void TearDown() override {
    SetTextMode();
    hw::headless::Reset();
    hw::SelectMachine(hw::kDefaultMachine);
  }
  // PutPixel far below the Screen: it stores nothing and costs one call.
  static void IdleCall() { PutPixel(0, 1000, 1, Display); }
  std::vector<Record> shown;
};

// Retrace 1 begins at cycle floor(f / 70).
constexpr uint64_t kFirstRetrace386 = 33'333'333 / 70;       // 476190
constexpr uint64_t kFirstRetracePentium = 90'000'000 / 70;   // 1285714

TEST_F(MachineClockTest, ARefreshFallsRightAfterThePixelThatReachesTheRetrace) {
  Start("pentium");
  // A pixel onto the Display costs 35 + 8 cycles: the 29901st reaches
  // cycle 1285743, the first at or past 1285714.
  constexpr int kPixelsBeforeRetrace = (kFirstRetracePentium + 42) / 43;
  static_assert(kPixelsBeforeRetrace == 29901);
  for (int i = 0; i < 64000; ++i) {
    PutPixel(static_cast<int16_t>(i % 320), static_cast<int16_t>(i / 320), 7, Display);
    if (i == kPixelsBeforeRetrace - 2) {
      EXPECT_TRUE(shown.empty());
    }
  }
  ASSERT_EQ(shown.size(), 2u);  // 64000 * 43 cycles pass retraces 1 and 2
  const Record& first = shown[0];
  for (int i = 0; i < 64000; ++i)
    ASSERT_EQ(first[i], i < kPixelsBeforeRetrace ? 7 : 0) << "pixel " << i;
}

TEST_F(MachineClockTest, ACopyOntoTheDisplayIsSeenAtTheWordItHadReached) {
  AllocScreens();  // before graphics mode: its clearing costs nothing
  std::memset(WorkScreen, 9, 64000);
  Start("386");
  // 32-bit units cost 8 + 24 cycles onto the Display on the 386: the
  // 14881st unit reaches retrace 1 at cycle 476190.
  constexpr int kUnits = (kFirstRetrace386 + 31) / 32;
  static_assert(kUnits == 14881);
  CopyScreen(WorkScreen, Display);
  ASSERT_EQ(shown.size(), 1u);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(shown[0][i], i < 4 * kUnits ? 9 : 0) << "byte " << i;
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(Display[i], 9);
  FreeScreens();
}

TEST_F(MachineClockTest, TheDacChangesAnEntryWhenItsBlueArrives) {
  // Idle calls cost 100 cycles on the 386, each DAC component 30; entry 5
  // is written over and over with red = the write's number. The refresh
  // shows the last entry whose blue came before the clock reached 476190.
  struct Case {
    int idleCalls;
    uint8_t shownRed;
  } cases[] = {
      {4761, 1},  // 476100 + 3 * 30: the blue of write 1 gets there, and shows
      {4760, 2},  // 476000 + 7 * 30: the red of write 3 - write 2 shows
      {4759, 3},  // 475900 + 10 * 30: the red of write 4
  };
  for (const Case& c : cases) {
    shown.clear();
    Start("386");
    for (int i = 0; i < c.idleCalls; ++i) IdleCall();
    for (int write = 1; shown.empty(); ++write) {
      ASSERT_LE(write, 4);
      SetPaletteEntry(5, static_cast<uint8_t>(write), 0, 0);
    }
    EXPECT_EQ(shown[0][64000 + 15], c.shownRed) << c.idleCalls;
  }
}

TEST_F(MachineClockTest, WaitsAndDrawingShareOneGrid) {
  Start("pentium");
  WaitRetrace();  // retrace 1
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(hw::MachineCycles(), kFirstRetracePentium);
  // Drawing a little, then waiting: the wait ends at retrace 2, not one
  // period after the drawing.
  for (int i = 0; i < 1000; ++i) IdleCall();
  WaitRetrace();
  EXPECT_EQ(hw::MachineCycles(), 2 * 90'000'000 / 70);
  EXPECT_EQ(hw::RetraceWaits(), 2u);
  // One operation that passes three retraces takes three refreshes, alike.
  PutPixel(3, 0, 4, Display);
  hw::Charge(3 * 90'000'000 / 70);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[2], shown[4]);
  EXPECT_EQ(shown[2][3], 4);
  EXPECT_EQ(hw::RefreshesTaken(), 5u);
}

TEST_F(MachineClockTest, OnTheHostOnlyWaitsTakeRefreshes) {
  AllocScreens();
  Start("host");
  for (int i = 0; i < 5; ++i) CopyScreen(WorkScreen, Display);
  for (int i = 0; i < 100000; ++i) PutPixel(5, 5, 1, Display);
  EXPECT_TRUE(shown.empty());
  WaitRetrace();
  WaitRetrace();
  EXPECT_EQ(shown.size(), 2u);
  FreeScreens();
}

TEST_F(MachineClockTest, NothingIsARefreshOutsideGraphicsMode) {
  Start("386");
  SetTextMode();
  for (int i = 0; i < 100000; ++i) IdleCall();
  WaitRetrace();
  EXPECT_TRUE(shown.empty());
}

TEST(MachinePresetsTest, NamesAndTheDefault) {
  EXPECT_EQ(hw::MachineChoices(), "host|pentium|486|386");
  EXPECT_EQ(hw::SelectedMachine().name, "pentium");
  EXPECT_FALSE(hw::SelectMachine("8086"));
  EXPECT_FALSE(hw::SelectMachine(""));
  EXPECT_EQ(hw::SelectedMachine().name, "pentium");
  EXPECT_TRUE(hw::SelectMachine("486"));
  EXPECT_EQ(hw::SelectedMachine().clockHz, 66'666'667u);
  hw::SelectMachine(hw::kDefaultMachine);
}

}  // namespace
