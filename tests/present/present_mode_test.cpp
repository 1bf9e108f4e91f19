// Which refresh each frame of a screen shows, per presentation mode.
#include <gtest/gtest.h>

#include <map>

#include "hw/refresh_pacing.h"
#include "present/present_mode.h"

namespace {

using hw::Nanos;
using present::PresentMode;
using present::ResolvePresentMode;

TEST(PresentModeTest, AutoIsDosRateWhereThatIsExact) {
  struct Case {
    int hz;
    PresentMode mode;
  } cases[] = {
      {0, PresentMode::kDosRate},  // unknown or variable
      {60, PresentMode::kHostRate},  {70, PresentMode::kDosRate},   {75, PresentMode::kHostRate},
      {120, PresentMode::kHostRate}, {140, PresentMode::kDosRate},  {144, PresentMode::kHostRate},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePresentMode(PresentMode::kAuto, c.hz), c.mode) << c.hz;
    EXPECT_EQ(ResolvePresentMode(PresentMode::kDosRate, c.hz), PresentMode::kDosRate);
    EXPECT_EQ(ResolvePresentMode(PresentMode::kHostRate, c.hz), PresentMode::kHostRate);
  }
}

TEST(PresentModeTest, NewestDueRefreshInvertsTheGrid) {
  const Nanos epoch = 123'456;
  EXPECT_EQ(present::NewestDueRefresh(epoch, epoch), -1);
  EXPECT_EQ(present::NewestDueRefresh(epoch, hw::RefreshDue(epoch, 0) - 1), -1);
  for (uint64_t i : {0u, 1u, 69u, 70u, 5167u, 99'999u}) {
    const Nanos due = hw::RefreshDue(epoch, i);
    EXPECT_EQ(present::NewestDueRefresh(epoch, due), static_cast<int64_t>(i));
    EXPECT_EQ(present::NewestDueRefresh(epoch, due - 1), static_cast<int64_t>(i) - 1);
  }
}

// Host-rate: a screen's frames over one second each show the newest refresh
// due; how many of the 70 refreshes are seen, and how often one is shown
// on more than one frame.
TEST(PresentModeTest, HostRateOnCommonScreens) {
  struct Case {
    int hz;
    int seen;      // distinct refreshes shown in the second
    int repeated;  // frames that show the same refresh as the frame before
  } cases[] = {
      {60, 60, 0},    // one refresh in seven passed over
      {70, 70, 0},    // each exactly once
      {75, 70, 5},
      {120, 70, 50},
      {144, 70, 74},
  };
  for (const Case& c : cases) {
    // The second second of the show, the screen's frames 1 ms off the grid.
    const Nanos epoch = 0, start = hw::kNanosPerSecond + 1'000'000;
    std::map<int64_t, int> shown;
    int repeated = 0;
    int64_t previous = -2;
    for (int frame = 0; frame < c.hz; ++frame) {
      const Nanos at = epoch + start + frame * hw::kNanosPerSecond / c.hz;
      const int64_t refresh = present::NewestDueRefresh(epoch, at);
      ++shown[refresh];
      if (refresh == previous) ++repeated;
      previous = refresh;
    }
    EXPECT_EQ(static_cast<int>(shown.size()), c.seen) << c.hz << " Hz";
    EXPECT_EQ(repeated, c.repeated) << c.hz << " Hz";
  }
}

}  // namespace
