#include "page_clock.h"

namespace hw::page {
namespace {

Nanos HiddenTotal = 0;  // page time spent hidden before the current stretch
Nanos HiddenSince = 0;  // start of the current hidden stretch
bool Hidden = false;

}  // namespace

void PageHidden(Nanos pageNow) {
  if (Hidden) return;
  Hidden = true;
  HiddenSince = pageNow;
}

void PageShown(Nanos pageNow) {
  if (!Hidden) return;
  Hidden = false;
  if (pageNow > HiddenSince) HiddenTotal += pageNow - HiddenSince;
}

bool PageIsHidden() { return Hidden; }

Nanos ShowTime(Nanos pageNow) {
  return (Hidden ? HiddenSince : pageNow) - HiddenTotal;
}

Nanos PageTimeOf(Nanos showTime) { return showTime + HiddenTotal; }

void ResetPageClock() {
  HiddenTotal = HiddenSince = 0;
  Hidden = false;
}

}  // namespace hw::page
