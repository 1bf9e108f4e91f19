// A window destroyed by another X client (xdotool windowclose, a window
// manager that crashed and took its frames along) ends the run as a close
// does: exit code 0 and no error text. Without this, Xlib's default error
// handler would print the first BadWindow or BadDrawable that SDL's next
// request on the window meets and end the process with exit code 1.
#pragma once

#include <SDL.h>

namespace hw::window {

// Under X11: installs an Xlib error handler that takes an error naming
// window's X window as its destruction, and ends the process with exit
// code 0 at once (other errors go on to the handler that was there);
// also asks SDL for the window system's own events, for
// DestroyedFromOutside. Elsewhere it does nothing.
void WatchForOutsideDestroy(SDL_Window* window);

// True for the event by which the X server tells that the watched window
// was destroyed (SDL_SYSWMEVENT carrying a DestroyNotify for it).
bool DestroyedFromOutside(const SDL_Event& event);

}  // namespace hw::window
