#include "retrace_clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace hw {
namespace {

// The standard library's steady clock: the monotonic clock on every
// platform we build for, and an absolute-time sleep on it.
Nanos MonotonicNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void MonotonicSleepUntil(Nanos when) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::nanoseconds(when))));
}

RetraceClockSource ClockSource = {MonotonicNow, MonotonicSleepUntil};
std::atomic<Nanos> Epoch{0};

}  // namespace

RetraceClockSource MonotonicClock() { return {MonotonicNow, MonotonicSleepUntil}; }

void StartRefreshPacing(RetraceClockSource source) {
  ClockSource = source;
  Epoch.store(ClockSource.now());
}

Nanos RefreshPacingEpoch() { return Epoch.load(); }

Nanos PaceRefresh(uint64_t index) {
  const Nanos due = RefreshDue(Epoch.load(std::memory_order_relaxed), index);
  if (ClockSource.now() < due) ClockSource.sleep_until(due);
  return ClockSource.now() - due;
}

}  // namespace hw
