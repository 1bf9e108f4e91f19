// The page backend: the show in a browser page, built with Emscripten.
//
// The show runs on the page's only thread. Each refresh of the machine
// clock is handed to the page once it is due on the 70 Hz grid, and the
// show yields to the browser until then (Asyncify turns the waits into
// returns to the page's event loop and back), so the page draws the
// refreshes as they come, takes key presses into the type-ahead buffer and
// stays responsive. The pacing grid runs on the page's show time
// (page_clock.h), which stands still while the page is hidden.
//
// In the deterministic mode (a refresh number to stop at) the show runs on
// the machine clock alone, with no waiting, and stops for good once that
// refresh is taken, which the page then shows at 320x200 (in the crt
// look: the tube at the page's size in device pixels).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "present/look.h"

namespace hw::web {

// Installs the page backend and runs show() with the picture in the look
// given (F9 toggles it); returns show()'s result.
int RunInPage(int (*show)(), std::optional<uint64_t> stopAt, present::Look look);

// The bytes of images.dat the page carries or fetched from beside it (the
// page has them before the program starts).
std::vector<uint8_t> PageImagesDat();

// What the page tells the viewer when the program ends with an error, in
// the page's terms (its address, its data); what the program wrote to
// standard error is shown below it as the details.
void ExplainFailure(const std::string& text);

// Tells the page that the program ended with this exit code (every exit of
// the page program passes here, before graphics mode or after the show).
void ProgramEnded(int code);

}  // namespace hw::web
