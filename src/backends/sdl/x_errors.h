// How the window's X11 side can end, and how each end ends the run.
//
// A window destroyed by another X client (xdotool windowclose, a window
// manager that crashed and took its frames along) ends the run as a close
// does: exit code 0 and no error text. A lost connection to the X server
// (the server ended, or the client killed with xdotool windowkill) ends it
// with one line on standard error and exit code 1. Both end the process at
// once from the Xlib handler (_exit, on whichever thread met the end):
// Xlib's own handlers would call exit(), whose clean-up waits on the show's
// thread, blocked in the key wait or a sleep, forever.
#pragma once

#include <SDL.h>

namespace hw::window {

// Under X11: installs the Xlib error and I/O error handlers (Xlib's own,
// for every connection; called before SDL opens the display and again
// after, in case SDL put its own in). Elsewhere it does nothing.
void WatchDisplayConnection();

// Where the lost-connection line goes: standard error, or fd while standard
// error is pointed away from the terminal (the libraries' own lines being
// dropped while the window opens); -1 sets standard error again.
void SetLostLineDescriptor(int fd);

// Under X11: a round trip to the X server of window's connection, so that
// a connection lost by now ends the run with its line here rather than in
// a later call of the graphics driver. Elsewhere it does nothing.
void CheckDisplayConnection(SDL_Window* window);

// Under X11: true when the X server offers no direct rendering (DRI3,
// DRI2, or the NVIDIA driver's own): Xvfb, VNC and remote X servers, where
// GL would be Mesa's software rasterizer, costing more than the picture's
// own scaling, and where a connection lost while the GL renderer starts
// crashes inside Mesa's GLX. Elsewhere false.
bool NoGraphicsCard(SDL_Window* window);

// Under X11: whether a window manager runs on window's screen (one that
// announces itself on the root window, as window managers do): without one,
// nobody makes the window full screen on request. Elsewhere true.
bool WindowManagerRunning(SDL_Window* window);

// Under X11, once the window is final (SDL makes it again for a GL
// renderer): takes an error naming window's X window as its destruction,
// which ends the process with exit code 0 at once, and asks SDL for the
// window system's own events, for DestroyedFromOutside.
void WatchForOutsideDestroy(SDL_Window* window);

// True for the event by which the X server tells that the watched window
// was destroyed (SDL_SYSWMEVENT carrying a DestroyNotify for it).
bool DestroyedFromOutside(const SDL_Event& event);

}  // namespace hw::window
