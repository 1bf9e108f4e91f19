#include "x_errors.h"

#if INTRO_WINDOW_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "files/program.h"
#endif

namespace hw::window {

#if INTRO_WINDOW_X11
namespace {

std::atomic<::Window> Watched{0};

// Called by Xlib for every protocol error; must make no request itself.
// An error naming the watched window means it no longer exists (another
// client destroyed it, and a request of ours still named it). Other errors
// are SDL's or the driver's to live with, as SDL's own handler does.
int OnXError(Display*, XErrorEvent* error) {
  const ::Window watched = Watched.load();
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable ||
                    error->error_code >= 128;  // an extension's (GLX, MIT-SHM) bad drawable
  if (watched != 0 && error->resourceid == watched && gone) _exit(0);
  return 0;
}

// The line said when the connection is lost, made before it can be needed
// (the handler only writes it).
std::string LostLine;
std::atomic<int> LostLineFd{-1};  // -1: standard error

// Called by Xlib when the connection is gone; it must not return. More than
// one thread (or connection) can find it gone at once: the first says so and
// ends the process, any other waits for that end, so the line comes once.
int OnXIoError(Display*) {
  static std::atomic_flag said = ATOMIC_FLAG_INIT;
  if (said.test_and_set()) {
    for (;;) pause();
  }
  const int fd = LostLineFd.load();
  [[maybe_unused]] const ssize_t written =
      write(fd >= 0 ? fd : STDERR_FILENO, LostLine.data(), LostLine.size());
  _exit(1);
}

void InstallHandlers() {
  if (LostLine.empty())
    LostLine = std::string(program::Name()) + ": lost the connection to the display\n";
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIoError);
}

}  // namespace

void WatchDisplayConnection() { InstallHandlers(); }

void SetLostLineDescriptor(int fd) { LostLineFd.store(fd); }

void CheckDisplayConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    XSync(info.info.x11.display, False);
}

bool NoGraphicsCard(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  int opcode = 0, event = 0, error = 0;
  for (const char* direct : {"DRI3", "DRI2", "NV-GLX"})
    if (XQueryExtension(info.info.x11.display, direct, &opcode, &event, &error)) return false;
  return true;
}

bool WindowManagerRunning(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // The manager keeps a window of its own named in this property of the
  // root window, naming itself again: a stale property names none.
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  auto named = [&](::Window on, ::Window* found) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const bool ok = XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format,
                                       &count, &left, &data) == Success &&
                    type == XA_WINDOW && format == 32 && count == 1 && data;
    if (ok) *found = *reinterpret_cast<::Window*>(data);
    if (data) XFree(data);
    return ok;
  };
  ::Window manager = 0, again = 0;
  if (!named(DefaultRootWindow(display), &manager)) return false;
  // A manager that died leaves the property naming a window that is gone:
  // asking that window is then an error, which must not count as the
  // watched window's end.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const bool alive = named(manager, &again) && again == manager;
  XSync(display, False);
  XSetErrorHandler(previous);
  return alive;
}

void WatchForOutsideDestroy(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  InstallHandlers();  // in case SDL replaced them while making the window
  Watched.store(info.info.x11.window);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool DestroyedFromOutside(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == DestroyNotify && x.xdestroywindow.window == Watched.load();
}

#else

void WatchDisplayConnection() {}
void SetLostLineDescriptor(int) {}
void CheckDisplayConnection(SDL_Window*) {}
bool NoGraphicsCard(SDL_Window*) { return false; }
bool WindowManagerRunning(SDL_Window*) { return true; }
void WatchForOutsideDestroy(SDL_Window*) {}
bool DestroyedFromOutside(const SDL_Event&) { return false; }

#endif

}  // namespace hw::window
