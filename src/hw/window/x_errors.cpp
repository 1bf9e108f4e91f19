#include "x_errors.h"

#if INTRO_WINDOW_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace hw::window {

#if INTRO_WINDOW_X11
namespace {

::Window Watched = 0;
XErrorHandler PreviousHandler = nullptr;

// Called by Xlib for every protocol error; must make no request itself.
// An invalid window or drawable id that is the watched window's means the
// window no longer exists.
int OnXError(Display* display, XErrorEvent* error) {
  if (Watched != 0 && error->resourceid == Watched &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    std::fflush(stdout);
    _exit(0);
  }
  return PreviousHandler ? PreviousHandler(display, error) : 0;
}

}  // namespace

void WatchForOutsideDestroy(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Watched = info.info.x11.window;
  PreviousHandler = XSetErrorHandler(OnXError);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool DestroyedFromOutside(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == DestroyNotify && x.xdestroywindow.window == Watched;
}

#else

void WatchForOutsideDestroy(SDL_Window*) {}
bool DestroyedFromOutside(const SDL_Event&) { return false; }

#endif

}  // namespace hw::window
