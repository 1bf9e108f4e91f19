// The retrace clock against an injected clock: no wall time involved.
#include <gtest/gtest.h>

#include "hw/retrace_clock.h"

namespace {

using hw::kRetracePeriod;
using hw::Nanos;
using hw::NextRetraceAfter;

TEST(RetraceClockTest, NextRetraceIsStrictlyAfterTheCall) {
  const Nanos epoch = 1000;
  struct Case {
    Nanos now, expected;
  } cases[] = {
      {epoch, epoch + kRetracePeriod},  // called during a retrace: waits for the next
      {epoch + 1, epoch + kRetracePeriod},
      {epoch + kRetracePeriod - 1, epoch + kRetracePeriod},
      {epoch + kRetracePeriod, epoch + 2 * kRetracePeriod},
      {epoch + 5 * kRetracePeriod + 7, epoch + 6 * kRetracePeriod},
      {epoch - 50, epoch},
  };
  for (const Case& c : cases) EXPECT_EQ(NextRetraceAfter(epoch, c.now), c.expected) << c.now;
}

Nanos FakeNow = 0;
Nanos FakeSleepLag = 0;
int Sleeps = 0;
Nanos Now() { return FakeNow; }
void SleepUntil(Nanos when) {
  ++Sleeps;
  if (when > FakeNow) FakeNow = when + FakeSleepLag;
}

TEST(RetraceClockTest, NCallsInARowTakeNPeriods) {
  FakeNow = 5'000'000;
  FakeSleepLag = 0;
  Sleeps = 0;
  hw::StartRetraceClock({Now, SleepUntil});
  const Nanos start = FakeNow;
  for (int i = 0; i < 70; ++i) EXPECT_EQ(hw::SleepUntilNextRetrace(), 0);
  EXPECT_EQ(FakeNow - start, 70 * kRetracePeriod);
  EXPECT_EQ(Sleeps, 70);  // it sleeps; it never spins
}

TEST(RetraceClockTest, LateWakeUpsDoNotDriftTheClock) {
  FakeNow = 0;
  FakeSleepLag = 300'000;  // every wake-up comes 0.3 ms late
  hw::StartRetraceClock({Now, SleepUntil});
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(hw::SleepUntilNextRetrace(), 300'000);
    EXPECT_EQ(FakeNow, i * kRetracePeriod + 300'000);
  }
  // Work that overruns a whole period skips to the next retrace after it.
  FakeNow += kRetracePeriod;
  hw::SleepUntilNextRetrace();
  EXPECT_EQ(FakeNow, 12 * kRetracePeriod + 300'000);
}

}  // namespace
