// The page's show clock: hidden and paused stretches of the page are left
// out of the pacing grid, so the show stands still through them instead of
// rushing after.
#include <gtest/gtest.h>

#include "hw/refresh_pacing.h"
#include "present/page_clock.h"

namespace {

using hw::Nanos;

class PageClockTest : public testing::Test {
 protected:
  void SetUp() override { present::ResetPageClock(); }
  void TearDown() override { present::ResetPageClock(); }
};

TEST_F(PageClockTest, HiddenStretchesAreLeftOut) {
  EXPECT_EQ(present::ShowTime(500), 500);
  EXPECT_EQ(present::PageTimeOf(500), 500);

  present::PageHidden(1000);
  present::PageHidden(1500);  // the stretch began at the first report
  EXPECT_TRUE(present::PageIsHidden());
  EXPECT_EQ(present::ShowTime(1200), 1000);  // held still
  EXPECT_EQ(present::ShowTime(2900), 1000);
  present::PageShown(3000);
  present::PageShown(3500);  // already shown: no stretch
  EXPECT_FALSE(present::PageIsHidden());
  EXPECT_EQ(present::ShowTime(3000), 1000);
  EXPECT_EQ(present::ShowTime(4000), 2000);
  EXPECT_EQ(present::PageTimeOf(2000), 4000);

  present::PageHidden(5000);
  present::PageShown(5100);
  EXPECT_EQ(present::ShowTime(6000), 3900);
  EXPECT_EQ(present::PageTimeOf(3900), 6000);
}

TEST_F(PageClockTest, PauseHoldsTheClockAndOverlapsAHiddenStretch) {
  EXPECT_TRUE(present::TogglePause(1000));
  EXPECT_TRUE(present::ShowTimeHeld());
  EXPECT_EQ(present::ShowTime(1800), 1000);
  EXPECT_FALSE(present::TogglePause(2000));  // resumed: 1000 held
  EXPECT_EQ(present::ShowTime(2500), 1500);

  // Paused at 3000, hidden 4000 ... 5000, resumed at 6000: one stretch of
  // 3000, neither the showing nor the second reason ending it early.
  EXPECT_TRUE(present::TogglePause(3000));
  present::PageHidden(4000);
  present::PageShown(5000);
  EXPECT_TRUE(present::ShowTimeHeld());
  EXPECT_EQ(present::ShowTime(5500), 2000);
  EXPECT_FALSE(present::TogglePause(6000));
  EXPECT_EQ(present::ShowTime(7000), 3000);
  EXPECT_EQ(present::PageTimeOf(3000), 7000);

  // Hidden first, paused while hidden, shown while paused: held until resumed.
  present::PageHidden(8000);
  EXPECT_TRUE(present::TogglePause(8500));
  present::PageShown(9000);
  EXPECT_EQ(present::ShowTime(9500), 4000);
  EXPECT_FALSE(present::TogglePause(10000));
  EXPECT_FALSE(present::ShowTimeHeld());
  EXPECT_EQ(present::ShowTime(10000), 4000);
}

// The page clock of the pacing test below, moved only by the sleeps.
Nanos FakePageTime = 0;
Nanos FakeShowNow() { return present::ShowTime(FakePageTime); }
void FakeShowSleepUntil(Nanos when) { FakePageTime = present::PageTimeOf(when); }

TEST_F(PageClockTest, AfterAHiddenStretchNoRefreshIsOverdue) {
  FakePageTime = 0;
  hw::StartRefreshPacing({FakeShowNow, FakeShowSleepUntil});
  for (uint64_t n = 0; n < 70; ++n) EXPECT_EQ(hw::PaceRefresh(n), 0);
  EXPECT_EQ(FakePageTime, hw::RefreshDue(0, 69));

  // Hidden for ten seconds right after refresh 69, while the show went on
  // computing: on its return refresh 70 is a retrace away, not overdue.
  present::PageHidden(FakePageTime);
  FakePageTime += 10 * hw::kNanosPerSecond;
  present::PageShown(FakePageTime);
  const Nanos shownAt = FakePageTime;
  EXPECT_EQ(hw::PaceRefresh(70), 0);
  EXPECT_EQ(FakePageTime - shownAt, hw::RefreshDue(0, 70) - hw::RefreshDue(0, 69));
  for (uint64_t n = 71; n < 140; ++n) EXPECT_EQ(hw::PaceRefresh(n), 0);
  EXPECT_EQ(FakePageTime, 10 * hw::kNanosPerSecond + hw::RefreshDue(0, 139));
}

}  // namespace
