// Real-time pacing of the refresh stream, for the window, the browser page
// and real-time captures.
//
// The machine clock (hw.h, modelled cycles) decides which refreshes there
// are; this pacing, on real time, decides when each is shown. Refresh n (numbered from 0 at graphics mode) belongs to
// retrace n + 1, which is due at epoch + (n + 1)/70 s on the monotonic
// clock. The show's thread sleeps until a refresh is due before handing it
// on; when the host falls behind, refreshes already due are handed on at
// once, on the same grid, so the show catches up instead of drifting. The
// arithmetic is pure (RefreshDue) and the clock is injectable, so the
// contract is tested without wall-time asserts.
#pragma once

#include <cstdint>

#include "hw.h"

namespace hw {

// Nanoseconds on some monotonic clock.
using Nanos = int64_t;

inline constexpr Nanos kNanosPerSecond = 1'000'000'000;

// When refresh `index` is due, for retraces paced from `epoch`: exact to
// the nanosecond at every index (no accumulated rounding). The grid is 70
// refreshes a second, as the machine clock's retraces.
constexpr Nanos RefreshDue(Nanos epoch, uint64_t index) {
  return epoch + static_cast<Nanos>((index + 1) * kNanosPerSecond / kRetracesPerSecond);
}

struct PacingTimeSource {
  Nanos (*now)();               // current time
  void (*sleep_until)(Nanos);   // returns at or after the instant given
};

// The real monotonic clock and an absolute-time sleep on it.
PacingTimeSource MonotonicTime();

// Starts the pacing grid now (at the switch to graphics mode).
void StartRefreshPacing(PacingTimeSource source);
// The instant the grid started; safe to read from any thread (a presenter
// waking with the grid), 0 before the first start.
Nanos RefreshPacingEpoch();

// Sleeps until refresh `index` is due (not at all when it is already past);
// returns how late the wake-up came, in nanoseconds after the due instant.
Nanos PaceRefresh(uint64_t index);

}  // namespace hw
