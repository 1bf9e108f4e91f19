// How a backend meets the stand-in: the executable installs one, and the
// stand-in hands it the mode switches, every refresh, the key wait and the
// console output. Included by backends and executables only; the layers
// above the stand-in see hw.h alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hw.h"
#include "picture.h"

namespace hw {

// One refresh: the Display's 64000 bytes, then the 256 DAC entries as 768
// bytes r, g, b of 6-bit values.
inline constexpr int kRecordBytes = kDisplayBytes + 3 * kPaletteEntries;

// The type-ahead buffer of every backend: the keys typed and not yet read,
// as many as the machine's keyboard buffer keeps; a key typed while it is
// full is lost.
inline constexpr int kTypeAheadKeys = 16;

struct Backend {
  // After the stand-in has applied a BIOS mode (kModeGraphics, kModeText).
  void (*modeChanged)(uint8_t mode);
  // Every refresh in order, numbered from 0 at graphics mode: the record
  // (the adapter's state at the start of the retrace, what --raw writes) and
  // the picture (what the monitor drew in the frame that ends there, what
  // everything a person looks at shows). Both are valid during the call only.
  void (*refresh)(uint64_t index, const uint8_t* record, const Picture& picture);
  // The key wait: blocks until one key is available and returns it (the
  // stand-in echoes it).
  uint8_t (*readKey)();
  // Standard output of the DOS program.
  void (*consoleWrite)(const char* text, size_t length);
};

// Replaces the backend. Until one is installed, refreshes go nowhere, the
// key wait is answered with a blank and console output goes to stdout (what
// the tools need, which never set graphics mode).
void InstallBackend(const Backend& backend);

// What the installed backend looks at in each refresh: the record, the
// picture (both, after InstallBackend). What it does not look at is not made
// (the picture's rows; the record is the adapter's memory, made anyway), and
// is unspecified in the call; a change applies from the next refresh on. The refreshes themselves and the
// machine clock are the same either way.
void SetRefreshContents(bool record, bool picture);

// The CRC-32 of one refresh record (the polynomial of zip and PNG, as
// Python's zlib.crc32 computes it): the same in every backend, so a debug
// log of refreshes can be compared with a capture line by line.
uint32_t RecordCrc(const uint8_t* record);

}  // namespace hw
