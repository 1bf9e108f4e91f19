// The machine clock as the layers above the video layer charge it: the
// image loader's decoding and any routine that takes a faster road to the
// bytes a run of pixel calls would give (see hw.h for the model).
#pragma once

#include <cstdint>

#include "hw/hw.h"

// The selected machine's costs, in cycles.
inline const hw::MachineCosts& MachineCost() { return hw::Cost; }

// Advances the clock by an operation that has just taken effect; a refresh
// falls here when the clock reaches the next retrace.
inline void ChargeCycles(uint64_t cycles) { hw::Charge(cycles); }

// Cycles from now to the start of the next retrace not yet taken (at least
// 1 between operations; the largest value outside graphics mode).
inline uint64_t CyclesToNextRetrace() { return hw::NextRetraceAt - hw::MachineClock; }

// How many of `count` operations of `costEach` cycles can take effect
// before the next refresh falls due (hw::UnitsBeforeRefresh).
inline int64_t UnitsBeforeRefresh(int64_t count, uint64_t costEach) {
  return hw::UnitsBeforeRefresh(count, costEach);
}
