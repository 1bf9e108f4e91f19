// The 70 Hz retrace clock of the window backend and of real-time captures.
//
// Retraces begin at epoch + n * period on the monotonic clock. WaitRetrace
// must return at the first retrace strictly after its call, so a call made
// exactly on a retrace waits for the next one, and n calls in a row take n
// periods. The arithmetic is pure (NextRetraceAfter) and the clock is
// injectable, so the contract is tested without wall-time asserts.
#pragma once

#include <cstdint>

namespace hw {

// Nanoseconds on some monotonic clock.
using Nanos = int64_t;

inline constexpr Nanos kRetracePeriod = 1'000'000'000 / 70;  // 14285714 ns

// The first retrace instant strictly after `now`, for retraces at
// epoch + n * period (n >= 0; before the epoch the first is the epoch).
constexpr Nanos NextRetraceAfter(Nanos epoch, Nanos now) {
  if (now < epoch) return epoch;
  return epoch + ((now - epoch) / kRetracePeriod + 1) * kRetracePeriod;
}

struct RetraceClockSource {
  Nanos (*now)();               // current time
  void (*sleep_until)(Nanos);   // returns at or after the instant given
};

// The real monotonic clock and an absolute-time sleep on it.
RetraceClockSource MonotonicClock();

// Starts the retrace sequence now (at a mode switch).
void StartRetraceClock(RetraceClockSource source);

// Sleeps until the next retrace strictly after the call; returns how late
// the wake-up came, in nanoseconds after the retrace instant.
Nanos SleepUntilNextRetrace();

}  // namespace hw
