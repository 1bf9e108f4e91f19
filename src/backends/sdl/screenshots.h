// F12's screenshots, encoded and written on a thread of their own, so that
// the window never waits for one and a quit is never held up by one.
//
// Each is the refresh on screen as a 4:3 PNG (1600x1200, present/frame.h;
// the crt look's tube while the window shows it)
// in the folder present/screenshot_folder.h names, under the first free
// name intro-refresh-NNNNN.png, intro-refresh-NNNNN-2.png, ... The file is
// created exclusively under that name, so whatever is there already (a
// file, a link, a FIFO, a device) is left alone and the next name tried.
// At most kScreenshotQueue screenshots wait or are being written; an F12
// beyond that is refused, with one line for the whole burst (the next
// line only once all were written). A run that
// ends while one is being written removes its unfinished file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hw/picture.h"
#include "present/window.h"

namespace hw::window {

inline constexpr int kScreenshotQueue = 4;

// The window's own pixels as 8-bit r, g, b, written beside a screenshot as
// NAME-window.png (INTRO_DEBUG=refreshes: what the window presents, for
// the tests).
struct WindowPixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Main thread, once: starts the writer. doneEvent: the SDL event it pushes
// when a screenshot is written or has failed (TakeScreenshotNote then says
// how).
void StartScreenshots(PictureEncoder encoder, uint32_t doneEvent);

// Main thread: queues a screenshot of picture, refresh index, in the crt
// look's tube when the window shows it (at three rows a scan line,
// look.h's ScreenshotTube), with the window's pixels when read back (else
// empty). Returns "" when it is
// queued, else why not (for the title; the line on standard error is
// written already, once a burst).
std::string AskScreenshot(const Picture& picture, uint64_t index, bool tube, WindowPixels window);

// Main thread: what the last screenshot finished since the last call came
// to ("screenshot saved to PATH", "no screenshot: WHY"), or "" when none
// finished.
std::string TakeScreenshotNote();

// At the end of the run, from the thread that ends it: waits at most
// waitMs for the queue to be written, then removes the file being written,
// if any. The writer is not stopped: the process ends next.
void EndScreenshots(int waitMs);

}  // namespace hw::window
