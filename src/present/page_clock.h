// The page's show time (real time, not the machine clock): the pacing grid
// of the refresh stream runs on the page's monotonic clock less the time
// the show has been held, while the page was hidden or the viewer had
// paused it.
//
// A browser tab that is hidden (another tab in front, the window minimised)
// gets its timers throttled to about one a second. Were the retrace grid on
// the page's own clock, the show would come back from a hidden stretch
// with every refresh of that stretch overdue and rush through them. Instead
// the show time stops while the page is hidden and goes on from the same
// instant when it is shown again: the show pauses where it was. The Pause
// key holds it the same way, until it is pressed again; a stretch
// both hidden and paused ends when the page is shown and not paused. The
// arithmetic is pure (the page's clock readings are passed in), so it is
// tested without wall time.
#pragma once

#include "hw/refresh_pacing.h"

namespace present {

// The page was hidden or shown at pageNow (the page's monotonic clock).
// Repeated reports of the same state change nothing.
void PageHidden(hw::Nanos pageNow);
void PageShown(hw::Nanos pageNow);
bool PageIsHidden();

// The Pause key at pageNow: pauses a running show, resumes a paused one.
// Returns whether the show is paused now.
bool TogglePause(hw::Nanos pageNow);
bool PageIsPaused();

// Whether the show time stands still (hidden or paused).
bool ShowTimeHeld();

// The show time at pageNow: the page clock less every held stretch, held
// still while hidden or paused.
hw::Nanos ShowTime(hw::Nanos pageNow);

// The page clock reading at which the show time reaches showTime, the
// show time running from now on.
hw::Nanos PageTimeOf(hw::Nanos showTime);

// Back to a page that was never hidden nor paused (tests).
void ResetPageClock();

}  // namespace present
