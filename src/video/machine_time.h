// The machine clock as the layers above the video layer charge it: the
// image loader's decoding and any routine that takes a faster road to the
// bytes a run of pixel calls would give (see hw/hw.h for the model). The
// next event is the next row latch or refresh of the clock.
#pragma once

#include <cstdint>

#include "hw/hw.h"

// The selected machine's costs, in cycles.
inline const hw::MachineCosts& MachineCost() { return hw::Costs(); }

// Advances the clock by an operation that has just taken effect; a row
// latch or a refresh falls here when the clock reaches it.
inline void ChargeCycles(uint64_t cycles) { hw::Charge(cycles); }

// Cycles from now to the next event of the clock (at least 1 between
// operations; the largest value outside graphics mode).
inline uint64_t CyclesToNextEvent() { return hw::CyclesToNextEvent(); }

// Runs `count` units of `costEach` cycles in pieces up to each event
// (hw::RunInPieces): doUnits(first, n) makes units first ... first + n - 1
// take effect, and the clock is charged after each piece.
template <typename DoUnits>
void RunInPieces(int64_t count, uint64_t costEach, DoUnits&& doUnits) {
  hw::RunInPieces(count, costEach, static_cast<DoUnits&&>(doUnits));
}
