// Where a named stretch of the show's timeline ends, for the tests that
// check what the refreshes of a stretch show.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "show/timeline.h"

// Retrace waits up to the end of the named stretch of the timeline (a test
// failure, and 0, for a name the timeline does not have).
inline uint64_t WaitsThrough(std::string_view step) {
  uint64_t waits = 0;
  for (const TimelineStretch& stretch : ShowTimeline) {
    waits += stretch.waits;
    if (stretch.step == step) return waits;
  }
  ADD_FAILURE() << "no step " << step;
  return 0;
}
