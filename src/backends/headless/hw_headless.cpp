/*
 * Passes the show's mode switches, refreshes, key reads and console text on to hooks held in
 * file-level state. Install registers the four functions that receive them, and the setters
 * replace what those functions consult. With Realtime set, the switch to graphics mode starts the
 * pacing that later refreshes wait on, so SetRealtime has to come before that switch.
 */
#include <cstdio>

#include "files/program.h"
#include "headless.h"
#include "hw/backend.h"
#include "hw/hw.h"
#include "hw/refresh_pacing.h"

namespace hw {
namespace {

headless::RefreshSink Sink;
headless::SinkContents Contents;
std::function<void()> KeyWaitHook;
std::function<void(uint8_t)> ModeHook;
uint8_t KeyAnswer = ' ';
std::FILE* Console = nullptr;
bool Realtime = false;
std::vector<int64_t> Lateness;
Nanos RunStart = 0;
Nanos RunDuration = 0;

void ModeChanged(uint8_t mode) {
  if (mode == kModeGraphics) {
    if (Realtime) {
      StartRefreshPacing(MonotonicTime());
      RunStart = MonotonicTime().now();
    }
  }
  if (ModeHook) ModeHook(mode);
}

// The wait comes before the sink call, so a refresh's recorded lateness leaves out the time its
// own sink call takes.
void Refresh(uint64_t index, const uint8_t* record, const Picture& picture) {
  if (Realtime) Lateness.push_back(PaceRefresh(index));
  if (Sink) Sink(record, picture);
}

uint8_t ReadKey() {
  // Read before the hook runs, so the hook's time is not counted.
  if (Realtime) RunDuration = MonotonicTime().now() - RunStart;
  if (KeyWaitHook) KeyWaitHook();
  return KeyAnswer;
}

void Write(const char* text, size_t length) {
  program::WriteConsoleBytes(Console ? Console : stdout, text, length);
}

}  // namespace

namespace headless {

namespace {
// Tells the stand-in what the sink looks at (nothing without a sink).
void ApplyContents() { SetRefreshContents(Sink && Contents.record, Sink && Contents.picture); }
}  // namespace

void Install() {
  InstallBackend({ModeChanged, Refresh, ReadKey, Write});
  ApplyContents();
}
void SetRefreshSink(RefreshSink sink, SinkContents contents) {
  Sink = std::move(sink);
  Contents = contents;
  // Repeated here so that a sink set after Install takes effect too.
  ApplyContents();
}
void SetKeyWaitHook(std::function<void()> hook) { KeyWaitHook = std::move(hook); }
void SetModeHook(std::function<void(uint8_t)> hook) { ModeHook = std::move(hook); }
void SetKeyAnswer(uint8_t key) { KeyAnswer = key; }
void SetConsole(std::FILE* console) { Console = console; }
void SetRealtime(bool realtime) { Realtime = realtime; }
const std::vector<int64_t>& RetraceLateness() { return Lateness; }
int64_t RealtimeDuration() { return RunDuration; }

void Reset() {
  Sink = nullptr;
  Contents = {};
  KeyWaitHook = nullptr;
  ModeHook = nullptr;
  KeyAnswer = ' ';
  Console = nullptr;
  Realtime = false;
  Lateness.clear();
  RunStart = RunDuration = 0;
  // Comes last because it reads the cleared Sink, which turns both record and picture off.
  Install();
}

}  // namespace headless
}  // namespace hw
