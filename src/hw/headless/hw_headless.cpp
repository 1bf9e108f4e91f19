/*
 * Keeps one process-wide set of hooks, settings and counters, which the setters fill and the
 * hardware routines consult. Each retrace wait counts a refresh and passes a snapshot to the sink;
 * the key wait stops the timing and answers itself. Hooks belong in place before the switch to
 * graphics mode.
 */
#include "headless.h"

#include <cstring>

#include "hw/hw.h"
#include "hw/retrace_clock.h"

namespace hw {
namespace {

headless::RefreshSink Sink;
std::function<void()> KeyWaitHook;
std::function<void(uint8_t)> ModeHook;
uint8_t KeyAnswer = ' ';
std::FILE* Console = nullptr;
bool Realtime = false;
uint64_t Refreshes = 0;
std::vector<int64_t> Lateness;
Nanos RunStart = 0;
Nanos RunDuration = 0;
uint8_t Record[headless::kRecordBytes];

}  // namespace

namespace headless {

void SetRefreshSink(RefreshSink sink) { Sink = std::move(sink); }
void SetKeyWaitHook(std::function<void()> hook) { KeyWaitHook = std::move(hook); }
void SetModeHook(std::function<void(uint8_t)> hook) { ModeHook = std::move(hook); }
void SetKeyAnswer(uint8_t key) { KeyAnswer = key; }
void SetConsole(std::FILE* console) { Console = console; }
void SetRealtime(bool realtime) { Realtime = realtime; }
uint64_t RefreshCount() { return Refreshes; }
const std::vector<int64_t>& RetraceLateness() { return Lateness; }
int64_t RealtimeDuration() { return RunDuration; }

void Reset() {
  Sink = nullptr;
  KeyWaitHook = nullptr;
  ModeHook = nullptr;
  KeyAnswer = ' ';
  Console = nullptr;
  Realtime = false;
  Refreshes = 0;
  Lateness.clear();
  RunStart = RunDuration = 0;
}

}  // namespace headless

void SetVideoMode(uint8_t mode) {
  if (mode == kModeGraphics) {
    for (auto& byte : DisplayMemory) byte = 0;
    LoadDefaultPalette();
    // The retrace clock and RunStart are set only here, so real-time pacing must be chosen before
    // this switch.
    if (Realtime) {
      StartRetraceClock(MonotonicClock());
      RunStart = MonotonicClock().now();
    }
  }
  if (ModeHook) ModeHook(mode);
}

// One refresh: the adapter shows what the Display and the DAC hold now.
void WaitForRetrace() {
  if (Realtime) Lateness.push_back(SleepUntilNextRetrace());
  // Counted before the sink runs, so the first record arrives with RefreshCount() already 1.
  ++Refreshes;
  if (!Sink) return;
  // This one buffer is overwritten at the next delivered refresh, so a sink must copy what it
  // keeps.
  std::memcpy(Record, DisplayMemory, kDisplayBytes);
  // Entry 2's green is component 7 and lands at byte 64007.
  for (int i = 0; i < 3 * kPaletteEntries; ++i)
    Record[kDisplayBytes + i] = DacMemory[i].load(std::memory_order_relaxed);
  Sink(Record);
}

uint8_t ReadKeyWithEcho() {
  // Measured before the hook runs, so the hook's own time is left out.
  if (Realtime) RunDuration = MonotonicClock().now() - RunStart;
  if (KeyWaitHook) KeyWaitHook();
  const char echo = static_cast<char>(KeyAnswer);
  ConsoleWrite(&echo, 1);
  return KeyAnswer;
}

void ConsoleWrite(const char* text, size_t length) {
  std::FILE* out = Console ? Console : stdout;
  std::fwrite(text, 1, length, out);
  std::fflush(out);
}

}  // namespace hw
