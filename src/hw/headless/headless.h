// The headless backend: no window, a virtual clock by default.
//
// Drawing takes no time and every WaitRetrace call is one refresh. At each
// refresh the backend hands a record of what the adapter shows to the sink:
// the 64000 Display bytes as they are when WaitRetrace is called, then the
// 256 palette entries as 768 bytes r, g, b (6-bit values). When the show
// reaches the key wait the backend tells the key-wait hook and answers the
// wait itself (with a blank, unless told otherwise).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace hw::headless {

inline constexpr int kRecordBytes = 64000 + 768;

using RefreshSink = std::function<void(const uint8_t* record)>;

// Receives every refresh record, in refresh order (none: records are only
// counted).
void SetRefreshSink(RefreshSink sink);
// Called once when the show reaches the key wait, before it is answered.
void SetKeyWaitHook(std::function<void()> hook);
// Called at every mode switch with the BIOS mode number.
void SetModeHook(std::function<void(uint8_t mode)> hook);
// The key that answers the key wait (echoed like a typed key).
void SetKeyAnswer(uint8_t key);
// Where console output (the key echo, the credit line) goes; stdout unless
// a frame stream goes there.
void SetConsole(std::FILE* console);
// Paces refreshes by the real 70 Hz clock instead of the virtual one.
void SetRealtime(bool realtime);

// Refreshes since the start of the run.
uint64_t RefreshCount();
// Lateness of each paced wake-up in nanoseconds (real-time runs only).
const std::vector<int64_t>& RetraceLateness();
// Nanoseconds from graphics mode to the key wait (real-time runs only).
int64_t RealtimeDuration();

// Puts the backend back to its start state (for tests that run the show
// more than once in one process).
void Reset();

}  // namespace hw::headless
