// One load run twice, once with the plain LZW decoder and once with the fast
// one, from the same start: what each leaves behind, for the tests and the
// fuzz target to compare. Under a clock, every refresh the load takes is
// recorded (as a hash of its record), so that a refresh falling at a
// different pixel, or one more or one fewer, shows as a difference.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hw/backend.h"
#include "hw/hw.h"
#include "image/loader_state.h"

namespace decoder_pair {

inline constexpr uint8_t kFill = 0xA5;

// How the load meets the machine clock.
struct Clocking {
  bool clocked = false;    // in graphics mode, with these costs; else there are no retraces
  bool onDisplay = false;  // the target is the Display, else a Screen of its own
  hw::MachineCosts costs{};
  uint64_t startCycle = 0;  // the clock when the load begins (before the first retrace)
};

struct Outcome {
  std::vector<uint8_t> target;      // the target's bytes afterwards
  std::vector<uint64_t> refreshes;  // one hash per refresh the load took
  uint64_t clock = 0;
  std::vector<uint8_t> dac;
  std::vector<int16_t> prefixes, suffixes;  // CodeTable
  // CodeWidth, WidthLimit, NextCode, OldCode, InCode, FirstPixel, X, Y,
  // InterlacePass, DataEnded.
  std::vector<int64_t> state;
  bool operator==(const Outcome&) const = default;
};

namespace detail {

inline std::vector<uint64_t>* Refreshes = nullptr;

// A quick hash of a refresh record, eight bytes at a time.
inline uint64_t Hash(const uint8_t* record) {
  uint64_t hash = 0x9E3779B97F4A7C15ull;
  for (int at = 0; at < hw::kRecordBytes; at += 8) {
    uint64_t word;
    std::memcpy(&word, record + at, 8);
    hash = (hash ^ word) * 0x100000001B3ull;
    hash ^= hash >> 29;
  }
  return hash;
}

inline void NoMode(uint8_t) {}
inline void Record(uint64_t, const uint8_t* record, const hw::Picture&) {
  if (Refreshes) Refreshes->push_back(Hash(record));
}
inline uint8_t Blank() { return ' '; }
inline void NoConsole(const char*, size_t) {}

}  // namespace detail

// Installs a backend of its own; a test program puts its usual one back
// afterwards.
inline Outcome Load(bool plain, const std::vector<uint8_t>& file, int64_t offset, int16_t xOffset,
                    int16_t yOffset, uint8_t setPalette, const Clocking& clocking) {
  using namespace image_loader;
  Outcome outcome;
  hw::InstallBackend({detail::NoMode, detail::Record, detail::Blank, detail::NoConsole});
  if (clocking.clocked) {
    hw::SetVideoMode(hw::kModeGraphics);  // the clock at 0, the default palette
    hw::Cost = clocking.costs;
    hw::MachineClock = clocking.startCycle;
  } else {
    hw::SetVideoMode(hw::kModeText);
    hw::Cost = {};
    for (int i = 0; i < 3 * hw::kPaletteEntries; ++i) hw::DacMemory[i] = static_cast<uint8_t>(i & 63);
  }
  std::vector<uint8_t> screen(kScreenBytes, kFill);
  Screen target = screen.data();
  if (clocking.onDisplay) {
    std::memset(hw::DisplayMemory, kFill, kScreenBytes);
    target = Display;
  }

  // fmemopen wants a buffer even for an empty file.
  std::vector<uint8_t> bytes = file;
  bytes.reserve(1);
  std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
  detail::Refreshes = &outcome.refreshes;
  PlainDecoder = plain;
  if (stream) {
    LoadFromStream(stream, offset, target, xOffset, yOffset, setPalette);
    std::fclose(stream);
  }
  PlainDecoder = false;
  detail::Refreshes = nullptr;

  outcome.target.assign(target, target + kScreenBytes);
  outcome.clock = hw::MachineClock;
  outcome.dac.assign(hw::DacMemory, hw::DacMemory + 3 * hw::kPaletteEntries);
  for (const CodeEntry& entry : CodeTable) {
    outcome.prefixes.push_back(entry.prefix);
    outcome.suffixes.push_back(entry.suffix);
  }
  outcome.state = {CodeWidth, WidthLimit, NextCode, OldCode,       InCode,
                   FirstPixel, X,         Y,        InterlacePass, DataEnded};
  hw::SetVideoMode(hw::kModeText);
  hw::Cost = {};
  return outcome;
}

struct Pair {
  Outcome plain, fast;
};

// The plain decoder, then the fast one with the code table put back as the
// plain one found it (a picture can read slots it has not filled).
inline Pair LoadBoth(const std::vector<uint8_t>& file, int64_t offset, int16_t xOffset,
                     int16_t yOffset, uint8_t setPalette, const Clocking& clocking) {
  using namespace image_loader;
  const std::vector<CodeEntry> table(CodeTable, CodeTable + kTableSlots);
  Pair pair;
  pair.plain = Load(true, file, offset, xOffset, yOffset, setPalette, clocking);
  std::copy(table.begin(), table.end(), CodeTable);
  pair.fast = Load(false, file, offset, xOffset, yOffset, setPalette, clocking);
  return pair;
}

}  // namespace decoder_pair
