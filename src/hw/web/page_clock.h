// The page's show time (real time, not the machine clock): the pacing grid
// of the refresh stream runs on the page's monotonic clock less the time
// the page has spent hidden.
//
// A browser tab that is hidden (another tab in front, the window minimised)
// gets its timers throttled to about one a second. Were the retrace grid on
// the page's own clock, the show would come back from a hidden stretch
// with every refresh of that stretch overdue and rush through them. Instead
// the show time stops while the page is hidden and goes on from the same
// instant when it is shown again: the show pauses where it was. The
// arithmetic is pure (the page's clock readings are passed in), so it is
// tested without wall time.
#pragma once

#include "hw/refresh_pacing.h"

namespace hw::page {

// The page was hidden or shown at pageNow (the page's monotonic clock).
// Repeated reports of the same state change nothing.
void PageHidden(Nanos pageNow);
void PageShown(Nanos pageNow);
bool PageIsHidden();

// The show time at pageNow: the page clock less every hidden stretch,
// held still while the page is hidden.
Nanos ShowTime(Nanos pageNow);

// The page clock reading at which the show time reaches showTime, the page
// staying shown from now on.
Nanos PageTimeOf(Nanos showTime);

// Back to a page that was never hidden (tests).
void ResetPageClock();

}  // namespace hw::page
