// What the effects' runs of pixel calls cost: the bulk paths charge the
// machine clock for a run of equal calls at once, in pieces up to each row
// latch and refresh (RunInPieces, video/machine_time.h).
#pragma once

#include <cstdint>

#include "video/machine_time.h"
#include "video/screens.h"

namespace effects {

// What one PutPixel or GetPixel call on `screen` costs the machine.
inline uint64_t PutPixelCost(Screen screen) {
  return MachineCost().putPixel + (screen == Display ? MachineCost().displayByte : 0);
}
inline uint64_t GetPixelCost(Screen screen) {
  return MachineCost().getPixel + (screen == Display ? MachineCost().displayByte : 0);
}

}  // namespace effects
