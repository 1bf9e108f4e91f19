// The window backend: an SDL2 window that presents the Display through the
// palette 70 times a second while the show runs on a thread of its own.
#pragma once

#include "present_mode.h"

namespace hw::window {

struct WindowOptions {
  PresentMode present = PresentMode::kAuto;
};

// Opens the (hidden) window, then runs show() on its own thread while the
// calling (main) thread shows the window when the show enters graphics
// mode, presents, and feeds the keyboard. Returns show()'s result when the
// show ends, or 1 at once, after one line on standard error, when there is
// no display to open a window on. Closing the window ends the process with
// exit code 0 and SIGINT/SIGTERM with 128+signal, at any moment of the run.
int RunWithWindow(const char* program, int (*show)(), const WindowOptions& options = {});

}  // namespace hw::window
