// The window backends' interface: a window that presents each refresh's
// picture at its instant, 70 times a second, while the show runs on a
// thread of its own. The SDL backend (src/backends/sdl) implements it, and
// on Windows the Win32 one (src/backends/win32); the intro links one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "look.h"
#include "present_mode.h"

namespace hw::window {

// The window's titles, the same on every platform: the show, the key wait,
// the pause.
inline constexpr char kTitle[] = "Krandolite intro";
inline constexpr char kKeyWaitTitle[] = "Krandolite intro - press a key";
inline constexpr char kPausedTitle[] = "Krandolite intro - paused (Pause resumes)";

// How the window is made and how it presents, as the command line chose.
struct WindowOptions {
  present::PresentMode presentMode = present::PresentMode::kAuto;
  bool fullscreen = false;    // start in full screen (desktop size)
  int width = 0, height = 0;  // window size; 0: the largest n x (320x240) that fits
  present::Look look = present::Look::kFlat;  // the look it starts in (F9 toggles it)
};

// Opens the (hidden) window, then runs show() on its own thread while the
// calling (main) thread shows the window when the show enters graphics
// mode, presents, and feeds the keyboard. Returns show()'s result when the
// show ends, or 1 at once, after one line on standard error, when there is
// no display to open a window on (or only one that shows nothing, see
// no_display.h). Closing the window, Esc, or the window's destruction by
// another client end the process with exit code 0 (no credit line), a lost
// display connection with 1 after one line (x_errors.h), and SIGINT/SIGTERM
// with 128+signal, at any moment of the run.
int RunWithWindow(const char* program, int (*show)(), const WindowOptions& options = {});

// Encodes width x height RGB bytes as a PNG into *png; false on failure.
// The program installs one (its PNG library) before RunWithWindow; without
// one F12 says it cannot. Called on a thread of the window's own (F12
// never holds up the window), so it must be safe to call from any thread.
using PictureEncoder = bool (*)(int width, int height, const uint8_t* rgb,
                                std::vector<uint8_t>* png);
void SetPictureEncoder(PictureEncoder encoder);

// Installs the SIGINT/SIGTERM handlers with both signals held back
// (blocked) until RunWithWindow has its window and starts its main loop,
// which then ends the run with 128 + the signal at once. main calls it as
// its first step, so that a signal during start-up (while images.dat is
// checked or SDL starts) ends the run the same way, and no start-up call
// is cut short by one.
void CatchQuitSignals();

}  // namespace hw::window
