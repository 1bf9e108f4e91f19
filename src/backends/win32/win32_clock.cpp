#include "win32_clock.h"

#include <windows.h>

#include <mutex>

namespace hw::win32 {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

std::mutex Lock;
bool Paused = false;   // guarded by Lock
Nanos PausedAt = 0;    // guarded by Lock: the counter's time when the pause began
Nanos PausedFor = 0;   // guarded by Lock: the length of all pauses ended so far
// Signalled at every pause and resume, so a sleeper looks at the clock again.
HANDLE Changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);

Nanos CounterNow() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Whole seconds and the rest apart, so that nothing overflows.
  const int64_t seconds = now.QuadPart / frequency;
  const int64_t rest = now.QuadPart % frequency;
  return seconds * kNanosPerSecond + rest * kNanosPerSecond / frequency;
}

// One timer for each thread that sleeps.
HANDLE ThreadTimer() {
  thread_local HANDLE timer = [] {
    HANDLE made = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                         TIMER_ALL_ACCESS);
    if (!made) {
      timeBeginPeriod(1);
      made = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    }
    return made;
  }();
  return timer;
}

}  // namespace

Nanos ShowNow() {
  std::lock_guard<std::mutex> guard(Lock);
  return (Paused ? PausedAt : CounterNow()) - PausedFor;
}

void ShowSleepUntil(Nanos when) {
  HANDLE timer = ThreadTimer();
  for (;;) {
    bool paused;
    Nanos left;
    {
      std::lock_guard<std::mutex> guard(Lock);
      paused = Paused;
      left = when - ((Paused ? PausedAt : CounterNow()) - PausedFor);
    }
    if (!paused && left <= 0) return;
    if (paused) {
      WaitForSingleObject(Changed, INFINITE);
      continue;
    }
    LARGE_INTEGER due;
    due.QuadPart = -((left + 99) / 100);  // relative, in units of 100 ns
    HANDLE handles[2] = {timer, Changed};
    if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
      WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    else
      Sleep(static_cast<DWORD>(left / 1'000'000 + 1));
  }
}

PacingTimeSource ShowClock() { return {ShowNow, ShowSleepUntil}; }

bool TogglePause() {
  bool nowPaused;
  {
    std::lock_guard<std::mutex> guard(Lock);
    const Nanos counter = CounterNow();
    if (Paused) {
      PausedFor += counter - PausedAt;
    } else {
      PausedAt = counter;
    }
    Paused = !Paused;
    nowPaused = Paused;
  }
  SetEvent(Changed);
  return nowPaused;
}

}  // namespace hw::win32
