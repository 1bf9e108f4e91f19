#include "refresh_pacing.h"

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

PacingTimeSource TimeSource = {MonotonicNow, MonotonicSleepUntil};
std::atomic<Nanos> Epoch{0};

}  // namespace

PacingTimeSource MonotonicTime() { return {MonotonicNow, MonotonicSleepUntil}; }

void StartRefreshPacing(PacingTimeSource source) {
  TimeSource = source;
  Epoch.store(TimeSource.now());
}

Nanos RefreshPacingEpoch() { return Epoch.load(); }

Nanos PaceRefresh(uint64_t index) {
  const Nanos due = RefreshDue(Epoch.load(std::memory_order_relaxed), index);
  if (TimeSource.now() < due) TimeSource.sleep_until(due);
  return TimeSource.now() - due;
}

}  // namespace hw
