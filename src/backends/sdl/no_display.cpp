/*
 * Decides whether SDL's video driver is one that shows nothing and was not requested, and words
 * the message for that case.
 */
#include "no_display.h"

#include <strings.h>

#include <cstring>
#include <string>

namespace hw::window {
namespace {

// True when the comma-separated list names driver, in any case (as SDL
// compares names).
bool Names(const char* list, const char* driver) {
  // Lengths are compared first, so a mere prefix does not match. In "x11,dummy" the first item
  // fails on length and the second matches; blanks around a name are not skipped.
  const size_t length = std::strlen(driver);
  for (const char* item = list; *item;) {
    const char* comma = std::strchr(item, ',');
    const size_t itemLength = comma ? static_cast<size_t>(comma - item) : std::strlen(item);
    if (itemLength == length && strncasecmp(item, driver, length) == 0) return true;
    if (!comma) break;
    item = comma + 1;
  }
  return false;
}

}  // namespace

const char* InvisibleDriverReason(const char* driver, const char* requested) {
  if (!driver) return nullptr;
  const bool invisible = strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0;
  if (!invisible || (requested && Names(requested, driver))) return nullptr;
  // Static so the returned pointer outlives the call; the next refusal overwrites the text.
  static std::string reason;
  reason = std::string("no display to show it on (SDL fell back to its ") + driver +
           " video driver); set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER=" + driver +
           " to run unseen";
  return reason.c_str();
}

}  // namespace hw::window
