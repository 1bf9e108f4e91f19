// The presenter: the window, and the picture in it. Main thread only.
//
// Every presented frame shows the newest refresh that the show's thread has
// posted (mailbox.h): exactly the pictures a capture writes, half-drawn
// slides included. The presenter never reads the Display or the DAC. The
// picture is scaled on the CPU to its 4:3 letterbox in the window
// (scaler.h), in one pass: into the window's own pixels where the renderer
// would draw on the CPU anyway (Mesa's software GL, SDL's software
// renderer), else into a streaming texture that the renderer copies 1:1.
#pragma once

#include <SDL_events.h>

#include <string>

#include "present/present_mode.h"
#include "present/window.h"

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

// Shows the window (graphics mode) or hides it (text mode).
void ShowWindow(bool shown);
void SetWindowTitle(const char* title);
// Full screen on the desktop's mode, the pointer hidden; or back.
void ToggleFullscreen();
// Writes the refresh on screen as a 4:3 PNG (1600x1200, each pixel 5 wide
// and 6 tall; when the window shows the crt look, the tube at 3 rows a scan
// line, 1640x1242) in
// folder, named after its refresh number and never over an
// existing file. With readBack, the frame is drawn again and the window's
// pixels, read back before they are shown, go to a second PNG beside it
// (NAME-window.png, the whole window): what the window presents, for the
// tests. Returns the path, or "" when nothing is shown yet or the file
// could not be written (*error says why).
std::string SaveScreenshot(const std::string& folder, bool readBack, std::string* error);

// The look the frames are drawn in (starts as the options say); F9 toggles
// it and the frame on screen is drawn again in the other one. Where the
// window has no room for the crt look's scan lines it shows flat, and says
// so once on standard error.
void ToggleLook();

// Takes the newest refresh posted; presents it when it differs from the
// last presented frame or when force is set (the window was exposed,
// resized or shown).
void PresentFrame(bool force);

// Window events that need the picture drawn again; device resets also
// rebuild the textures.
bool NeedsRedraw(const SDL_Event& event);

}  // namespace hw::window
