// Telling a window nobody can see from one on a display.
//
// Without a display to reach (no DISPLAY, no WAYLAND_DISPLAY), SDL falls
// back to its offscreen or dummy video driver: the window opens, shows
// nothing, and the show would run unseen to a key wait that no key can
// end. The window backend refuses those drivers unless the user asked for
// one by name.
#pragma once

namespace hw::window {

// Why the video driver SDL chose (driver) shows nothing, or nullptr when it
// does show a window or when requested (the value of SDL_VIDEODRIVER, a
// driver name or a comma-separated list of them; nullptr when unset) names
// it.
const char* InvisibleDriverReason(const char* driver, const char* requested);

}  // namespace hw::window
