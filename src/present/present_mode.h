// How the window presents the refresh stream on a screen of its own rate.
//
// dos-rate presents each refresh at its own instant, 70 a second, without
// waiting for the screen's vertical sync: right for screens that refresh at
// a multiple of 70 Hz or at a variable rate, where it shows every refresh
// exactly once. host-rate presents at the screen's vertical sync the newest
// refresh due: no tearing, and on a 60 Hz screen one refresh in seven is
// passed over, regularly. auto picks dos-rate where it is exact (a multiple
// of 70 Hz, or a rate the system does not know, as variable-rate screens
// report), host-rate otherwise. Pure arithmetic, table-tested.
#pragma once

#include <cstdint>

#include "hw/refresh_pacing.h"

namespace present {

enum class PresentMode { kAuto, kDosRate, kHostRate };

// The mode used for `requested` on a screen of screenHz (0: not known).
PresentMode ResolvePresentMode(PresentMode requested, int screenHz);

// The newest refresh due at `at` on the grid paced from `epoch` (the
// inverse of RefreshDue); -1 before the first is due.
int64_t NewestDueRefresh(hw::Nanos epoch, hw::Nanos at);

}  // namespace present
