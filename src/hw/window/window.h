// The window backend: an SDL2 window that presents the Display through the
// palette 70 times a second while the show runs on a thread of its own.
#pragma once

namespace hw::window {

// Runs show() on its own thread while the calling (main) thread opens the
// window when the show enters graphics mode, presents, and feeds the
// keyboard. Returns the process exit code: show()'s result, 0 when the
// window is closed, 128+signal on SIGINT/SIGTERM, 1 without a display.
int RunWithWindow(const char* program, int (*show)());

}  // namespace hw::window
