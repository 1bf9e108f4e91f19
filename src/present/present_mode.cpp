#include "present_mode.h"

namespace present {

PresentMode ResolvePresentMode(PresentMode requested, int screenHz) {
  if (requested != PresentMode::kAuto) return requested;
  if (screenHz <= 0 || screenHz % hw::kRetracesPerSecond == 0) return PresentMode::kDosRate;
  return PresentMode::kHostRate;
}

int64_t NewestDueRefresh(hw::Nanos epoch, hw::Nanos at) {
  if (at < hw::RefreshDue(epoch, 0)) return -1;
  // An estimate from below, then up to the last index whose instant has come.
  auto index =
      static_cast<int64_t>((at - epoch) / (hw::kNanosPerSecond / hw::kRetracesPerSecond)) - 1;
  if (index < 0) index = 0;
  while (index > 0 && hw::RefreshDue(epoch, static_cast<uint64_t>(index)) > at) --index;
  while (hw::RefreshDue(epoch, static_cast<uint64_t>(index) + 1) <= at) ++index;
  return index;
}

}  // namespace present
