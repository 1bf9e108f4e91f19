// The placement oracle both fuzz targets share: after a load into a Screen
// filled with kFill, which pixels may have changed.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/loader_state.h"

namespace fuzzing {

inline constexpr uint8_t kFill = 0xA5;

// Aborts when a pixel changed outside columns x0 ... x1 and rows y0 ... y1
// of the picture (Screen position less the offsets). The Screen is compared
// eight bytes at a time, and the oracle is left out of the coverage
// instrumentation (its comparisons would be traced one by one, and are not
// what is fuzzed), so that it costs little beside the decoding.
__attribute__((no_sanitize("coverage"))) inline void CheckChanged(
    const uint8_t* screen, int16_t xOffset, int16_t yOffset, int32_t x0, int32_t x1, int32_t y0,
    int32_t y1) {
  constexpr uint64_t kFillWord = 0x0101010101010101ull * kFill;
  for (int word = 0; word < kScreenBytes; word += 8) {
    uint64_t bytes;
    std::memcpy(&bytes, screen + word, 8);
    if (bytes == kFillWord) continue;
    for (int at = word; at < word + 8; ++at) {
      if (screen[at] == kFill) continue;
      const int32_t x = at % kScreenWidth - xOffset, y = at / kScreenWidth - yOffset;
      if (x < x0 || x > x1 || y < y0 || y > y1) std::abort();
    }
  }
}

// Pixels land only in the picture's columns and from its top row down.
inline void CheckPlacement(const uint8_t* screen, int16_t xOffset, int16_t yOffset) {
  CheckChanged(screen, xOffset, yOffset, image_loader::ImageLeft, image_loader::LastX,
               image_loader::ImageTop, INT32_MAX);
}

}  // namespace fuzzing
