#include "retrace_clock.h"

#include <cerrno>
#include <ctime>

namespace hw {
namespace {

Nanos MonotonicNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return Nanos{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

void MonotonicSleepUntil(Nanos when) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(when / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(when % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

RetraceClockSource ClockSource = {MonotonicNow, MonotonicSleepUntil};
Nanos Epoch = 0;

}  // namespace

RetraceClockSource MonotonicClock() { return {MonotonicNow, MonotonicSleepUntil}; }

void StartRetraceClock(RetraceClockSource source) {
  ClockSource = source;
  Epoch = ClockSource.now();
}

Nanos SleepUntilNextRetrace() {
  const Nanos target = NextRetraceAfter(Epoch, ClockSource.now());
  ClockSource.sleep_until(target);
  return ClockSource.now() - target;
}

}  // namespace hw
