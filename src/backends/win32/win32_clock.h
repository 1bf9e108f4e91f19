// The show's clock on Windows: the performance counter, standing still
// while the show is paused, and a sleep on it with a high-resolution
// waitable timer (a plain timer, at the system's finest timer period, where
// the high-resolution kind is not offered). Drives the refresh pacing
// (refresh_pacing.h) and the presenter alike, so a pause holds both and no
// refresh is passed over when the show goes on.
#pragma once

#include "hw/refresh_pacing.h"

namespace hw::win32 {

// Any thread.
Nanos ShowNow();
// The calling thread sleeps until ShowNow() reaches when (a pause holds it
// asleep).
void ShowSleepUntil(Nanos when);
PacingTimeSource ShowClock();

// Main thread: pauses or resumes the show's time; true when now paused.
bool TogglePause();

}  // namespace hw::win32
