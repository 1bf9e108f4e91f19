// The real-time pacing of refreshes against an injected clock: no wall time
// involved.
#include <gtest/gtest.h>

#include "hw/refresh_pacing.h"

namespace {

using hw::Nanos;
using hw::RefreshDue;

TEST(RefreshPacingTest, RefreshesFallOnTheSeventiethsOfASecond) {
  const Nanos epoch = 1000;
  struct Case {
    uint64_t index;
    Nanos due;
  } cases[] = {
      {0, epoch + 14'285'714},          // retrace 1: 1/70 s after graphics mode
      {1, epoch + 28'571'428},
      {69, epoch + 1'000'000'000},      // exactly one second: no rounding builds up
      {5167, epoch + 73'828'571'428},   // the last refresh of a host-speed show
      {69'999, epoch + 1'000'000'000'000},
  };
  for (const Case& c : cases) EXPECT_EQ(RefreshDue(epoch, c.index), c.due) << c.index;
}

Nanos FakeNow = 0;
Nanos FakeSleepLag = 0;
int Sleeps = 0;
Nanos Now() { return FakeNow; }
void SleepUntil(Nanos when) {
  ++Sleeps;
  if (when > FakeNow) FakeNow = when + FakeSleepLag;
}

TEST(RefreshPacingTest, EachRefreshWaitsForItsOwnInstant) {
  FakeNow = 5'000'000;
  FakeSleepLag = 0;
  Sleeps = 0;
  hw::StartRefreshPacing({Now, SleepUntil});
  for (uint64_t i = 0; i < 70; ++i) EXPECT_EQ(hw::PaceRefresh(i), 0);
  EXPECT_EQ(FakeNow, 5'000'000 + 1'000'000'000);
  EXPECT_EQ(Sleeps, 70);  // it sleeps; it never spins
}

TEST(RefreshPacingTest, AHostThatFallsBehindCatchesUpOnTheSameGrid) {
  FakeNow = 0;
  FakeSleepLag = 300'000;  // every wake-up comes 0.3 ms late
  Sleeps = 0;
  hw::StartRefreshPacing({Now, SleepUntil});
  for (uint64_t i = 0; i < 10; ++i) EXPECT_EQ(hw::PaceRefresh(i), 300'000);
  // Drawing that overran five refreshes' worth of real time: the refreshes
  // already due go out at once, late, without sleeping; the grid holds.
  FakeNow = RefreshDue(0, 15) + 1000;
  const int sleepsBefore = Sleeps;
  for (uint64_t i = 10; i <= 15; ++i) EXPECT_EQ(hw::PaceRefresh(i), FakeNow - RefreshDue(0, i));
  EXPECT_EQ(Sleeps, sleepsBefore);
  EXPECT_EQ(hw::PaceRefresh(16), 300'000);
  EXPECT_EQ(FakeNow, RefreshDue(0, 16) + 300'000);
}

}  // namespace
