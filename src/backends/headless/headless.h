// The headless backend: no window; the refresh stream as fast as the host
// computes it, or paced by the real clock.
//
// Every refresh the machine clock takes is handed to the sink twice over:
// as the record of the adapter's state at the retrace (the 64000 Display
// bytes, then the 256 palette entries as 768 bytes r, g, b of 6-bit values)
// and as the picture the monitor drew (hw/picture.h). When the show reaches the
// key wait the backend tells the key-wait hook and answers the wait itself
// (with a blank, unless told otherwise).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "hw/backend.h"
#include "hw/picture.h"

namespace hw::headless {

using hw::kRecordBytes;

// Makes this the stand-in's backend (each executable and test program
// calls it once, before the show).
void Install();

using RefreshSink = std::function<void(const uint8_t* record, const hw::Picture& picture)>;

// What a sink looks at: only that is made for it (hw::SetRefreshContents);
// what it does not look at is unspecified in the call.
struct SinkContents {
  bool record = true;
  bool picture = true;
};

// Receives every refresh, in refresh order (none: refreshes are only
// counted, and neither record nor picture is made). Both are valid during
// the call only.
void SetRefreshSink(RefreshSink sink, SinkContents contents = {});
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

// Lateness of each paced wake-up in nanoseconds (real-time runs only).
const std::vector<int64_t>& RetraceLateness();
// Nanoseconds from graphics mode to the key wait (real-time runs only).
int64_t RealtimeDuration();

// Puts the backend back to its start state and installs it (for tests
// that run the show more than once in one process).
void Reset();

}  // namespace hw::headless
