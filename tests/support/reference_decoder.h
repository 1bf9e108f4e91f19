// The image loader's reference: LoadImage with its LZW data decoded by the
// algorithm as written, one bit, one code and one pixel at a time, with the
// loader's own rules for data that break it. The tests and the fuzz targets
// hold the loader's decoder to it: the same pixels on the target, the same
// charges on the machine clock, the same refreshes.
#pragma once

#include <cstdint>
#include <vector>

#include "hw/hw.h"
#include "video/screens.h"

namespace reference {

// What one decoding gave.
struct Result {
  bool decoded = false;  // the header was read and the data decoded
  bool endCode = false;  // it ended at the end code, not with the data
  int64_t pixels = 0;    // pixels yielded, on the target or dropped
};

// LoadImage on the size bytes as the file: the loader's own header reading
// (image_loader::ReadPictureHeader), then the reference decoding.
Result Load(const uint8_t* bytes, int64_t size, int64_t fileOffset, Screen target,
            int16_t xOffset, int16_t yOffset, uint8_t setPalette);

// How a load meets the machine clock.
struct Clocking {
  bool clocked = false;    // in graphics mode, with these costs; else there are no retraces
  bool onDisplay = false;  // the target is the Display, else a Screen of its own
  hw::MachineCosts costs{};
  uint64_t startCycle = 0;  // the clock when the load begins (before the first retrace)
};

// What a load left behind.
struct Outcome {
  std::vector<uint8_t> target;      // the target's bytes afterwards
  std::vector<uint64_t> refreshes;  // one hash per refresh the load took
  uint64_t clock = 0;
  std::vector<uint8_t> dac;
  bool endCode = false;
  int64_t pixels = 0;
  bool operator==(const Outcome&) const = default;
};

enum class Decoder { kLoader, kReference };

// One load of file by the loader or by the reference, from the same start:
// a target and a DAC of known bytes, the clock as clocking says. Installs a
// backend of its own that records every refresh as a hash of its record; a
// test program puts its usual one back afterwards.
Outcome Run(Decoder decoder, const std::vector<uint8_t>& file, int64_t offset, int16_t xOffset,
            int16_t yOffset, uint8_t setPalette, const Clocking& clocking);

}  // namespace reference
