// When the beam is where, for the tests that check what each row of a
// picture shows, written from the scan-out as hw/hw.h describes it in
// words: a frame is 449 scan lines and there are 70 frames a second, so on
// a machine of f Hz line n begins at cycle floor(n * f / (70 * 449)) and
// retrace k at line 449k. A frame's 400 visible lines begin 37 lines after
// the retrace before it, two lines to a Display row.
#pragma once

#include <cstdint>

namespace scanout {

inline constexpr uint64_t kLinesPerFrame = 449, kFramesPerSecond = 70;
inline constexpr uint64_t kBlankLinesAfterRetrace = 37, kLinesPerRow = 2;

// The cycle at which scan line n begins.
constexpr uint64_t LineStart(uint64_t f, uint64_t n) {
  return n * f / (kFramesPerSecond * kLinesPerFrame);
}

// The cycle at which retrace k begins.
constexpr uint64_t RetraceStart(uint64_t f, uint64_t k) { return LineStart(f, kLinesPerFrame * k); }

// The cycle at which row r of refresh k (the frame that ends at retrace k)
// is latched: when the beam reaches the row's first line.
constexpr uint64_t RowTime(uint64_t f, uint64_t k, int r) {
  return LineStart(f, kLinesPerFrame * (k - 1) + kBlankLinesAfterRetrace +
                          kLinesPerRow * static_cast<uint64_t>(r));
}

}  // namespace scanout
