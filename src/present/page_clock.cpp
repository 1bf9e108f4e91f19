#include "page_clock.h"

namespace present {
namespace {

hw::Nanos HeldTotal = 0;  // page time held before the current stretch
hw::Nanos HeldSince = 0;  // start of the current held stretch
bool Hidden = false;
bool Paused = false;

bool Held() { return Hidden || Paused; }

// Sets one of the two reasons to hold the show time, starting or ending a held
// stretch when its state changes.
void Hold(bool* reason, bool value, hw::Nanos pageNow) {
  const bool before = Held();
  *reason = value;
  const bool after = Held();
  if (!before && after) HeldSince = pageNow;
  if (before && !after && pageNow > HeldSince) HeldTotal += pageNow - HeldSince;
}

}  // namespace

void PageHidden(hw::Nanos pageNow) { Hold(&Hidden, true, pageNow); }
void PageShown(hw::Nanos pageNow) { Hold(&Hidden, false, pageNow); }
bool PageIsHidden() { return Hidden; }

bool TogglePause(hw::Nanos pageNow) {
  Hold(&Paused, !Paused, pageNow);
  return Paused;
}

bool PageIsPaused() { return Paused; }

bool ShowTimeHeld() { return Held(); }

hw::Nanos ShowTime(hw::Nanos pageNow) { return (Held() ? HeldSince : pageNow) - HeldTotal; }

hw::Nanos PageTimeOf(hw::Nanos showTime) { return showTime + HeldTotal; }

void ResetPageClock() {
  HeldTotal = HeldSince = 0;
  Hidden = Paused = false;
}

}  // namespace present
