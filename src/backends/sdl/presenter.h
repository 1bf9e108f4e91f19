// The presenter: the window, and the picture in it. Main thread only.
//
// Every presented frame shows the newest refresh that the show's thread has
// posted (mailbox.h): exactly the pictures a capture writes, half-drawn
// slides included. The presenter never reads the Display or the DAC. The
// picture is scaled on the CPU to its 4:3 letterbox in the window, and
// only the rows that changed since the frame on screen are drawn and sent
// to the screen (present/window_frame.h): into the window's own pixels
// where the renderer would draw on the CPU anyway (Mesa's software GL,
// SDL's software renderer), else into the matching rows of a streaming
// texture that the renderer copies 1:1. A refresh that changes no pixel is
// not presented at all.
#pragma once

#include <SDL_events.h>

#include <string>

#include "hw/picture.h"
#include "present/present_mode.h"
#include "present/window.h"
#include "screenshots.h"

namespace hw::window {

// Initialises SDL video and creates the (hidden) window and its renderer,
// of the size and full-screen state options ask for, synchronised to the
// screen's vertical sync when the presentation mode (resolved for the
// screen's refresh rate) is host-rate. On failure returns false with SDL's
// reason in *reason.
// libraryLines: the lines SDL and the libraries under it (the display's
// client library, the graphics driver) write to standard error while the
// window opens are shown (INTRO_DEBUG); otherwise they are dropped, so that
// a failure is told by the program's one line.
bool OpenPresenter(const char* title, const WindowOptions& options, bool libraryLines,
                   const char** reason);
// The mode resolved when the window opened, and the screen's rate (0: not
// known).
present::PresentMode PresentingMode();
int ScreenRefreshRate();
// Destroys the window and shuts SDL down.
void ClosePresenter();
// While the show starts: the window's pixels made ready (black), so that
// the first refresh costs no more than any other.
void PrepareFrame();

// Shows the window (graphics mode) or hides it (text mode).
void ShowWindow(bool shown);
void SetWindowTitle(const char* title);
// Full screen on the desktop's mode, the pointer hidden; or back. Without
// a window manager to make it so, the window itself takes the screen's
// place and size. Returns "" or, when there is no full screen to be had,
// why not.
std::string ToggleFullscreen();

// Whether the frame on screen is the crt look's tube.
bool ShowsTube();

// The refresh on screen, or nullptr when nothing is shown yet; valid until
// the next PresentFrame.
const Picture* ShownRefresh(uint64_t* index);
// The window's pixels as last presented (debug): drawn again and read back
// before they are shown where the renderer keeps no copy.
WindowPixels ReadBackWindow();

// The look the frames are drawn in (starts as the options say); F9 toggles
// it and the frame on screen is drawn again in the other one. Where the
// window has no room for the crt look's scan lines it shows flat, and says
// so once on standard error.
void ToggleLook();

// Takes the newest refresh posted and presents the rows it changes; with
// force (the window was exposed, resized or shown), the whole window,
// changed or not.
void PresentFrame(bool force);

// Window events that need the picture drawn again; device resets also
// rebuild the textures.
bool NeedsRedraw(const SDL_Event& event);

}  // namespace hw::window
