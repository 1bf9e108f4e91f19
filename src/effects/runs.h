// The effects' bulk paths: a run of equal operations charged to the machine
// clock as one, in pieces that end where a refresh falls due, so that a
// refresh sees exactly the operations before it, as if each had been
// charged on its own.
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

// `count` operations of `costEach` cycles each, in their loop order:
// `run(first, end)` carries out operations first ... end - 1.
template <class Run>
void InPieces(int count, uint64_t costEach, Run run) {
  for (int done = 0; done < count;) {
    const int now = static_cast<int>(UnitsBeforeRefresh(count - done, costEach));
    run(done, done + now);
    ChargeCycles(static_cast<uint64_t>(now) * costEach);
    done += now;
  }
}

}  // namespace effects
