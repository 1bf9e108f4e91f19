// The window backend: the show on a thread of its own, SDL on the main one.
//
// The show thread calls SDL for one thing only: an event that wakes the
// main thread (SDL_PushEvent, safe from any thread). It owns the Display
// and the DAC, and hands each refresh of the machine clock to the main
// thread through the mailbox once the refresh is due on the real 70 Hz grid
// (sleeping until then), waking the main thread to draw it. Beside that it
// talks to the main thread through a few atomics (the requested display
// mode, the key-wait flag, the end of the show), one condition variable for
// the mode switch, one for the pause and the type-ahead buffer. The main
// thread runs the window: events, the keyboard, and a frame presented for
// each refresh posted (70 a second at most) showing the newest one due.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <signal.h>
#include <unistd.h>

#include "files/program.h"
#include "hw/backend.h"
#include "hw/hw.h"
#include "hw/refresh_pacing.h"
#include "keys.h"
#include "present/mailbox.h"
#include "present/screenshot_folder.h"
#include "present/type_ahead.h"
#include "present/window.h"
#include "present/window_lines.h"
#include "presenter.h"
#include "screenshots.h"
#include "x_errors.h"

namespace hw {
namespace {

using window::kKeyWaitTitle;
using window::kPausedTitle;
using window::kTitle;
// How long the title tells where a screenshot went.
constexpr Nanos kScreenshotNote = 2'000'000'000;

// Set by the SIGINT/SIGTERM handler; the main loop ends the run.
std::atomic<int> QuitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The mode the show asked for, and the one the window shows.
std::atomic<uint8_t> RequestedMode{kModeText};
std::mutex ModeLock;
std::condition_variable ModeApplied;
uint8_t WindowMode = kModeText;  // guarded by ModeLock

// The pacing grid (refresh_pacing.h's rule, on the window's own start):
// refresh 0 is handed on the moment it exists, and refresh n is due n/70 s
// after it.
//
// The pause (Pause key): while it lasts the show's thread hands on no
// refresh, and the pacing grid moves on by its length when it ends, so the
// show goes on where it stood without hurrying through refreshes it missed.
std::mutex PauseLock;
std::condition_variable PauseChanged;
Nanos GridStart = 0;   // guarded by PauseLock: the grid's epoch, pauses left out
bool Paused = false;   // guarded by PauseLock
Nanos PausedAt = 0;    // guarded by PauseLock: when the pause began
Nanos PausedFor = 0;   // guarded by PauseLock: the pauses' length since graphics mode

// The events by which the show's thread says a refresh was posted, and
// wakes the main thread for anything else (a mode asked for, the show's
// end); and by which F12's writer says a screenshot is done.
Uint32 RefreshPostedEvent = 0;
Uint32 WakeEvent = 0;
Uint32 ScreenshotDoneEvent = 0;
// How long the normal end waits for screenshots still being written.
constexpr int kScreenshotDrainMs = 50;
window::PictureEncoder Encoder = nullptr;

std::atomic<bool> KeyWaitReached{false};
std::atomic<bool> ShowFinished{false};
int ShowResult = 0;  // read after the show thread is joined

// INTRO_DEBUG=1 says when the key wait begins; INTRO_DEBUG=refreshes also
// logs every refresh handed to the presenter with its picture's CRC-32 (that
// of the --rgb frame a capture writes for it).
bool DebugLines = false;
bool DebugRefreshes = false;

void OnQuitSignal(int signalNumber) { QuitSignal.store(signalNumber); }

const sigset_t& QuitSignals() {
  static const sigset_t set = [] {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGTERM);
    return s;
  }();
  return set;
}

void InstallSignalHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal cuts the event wait short
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A closed standard output must not end the run: output errors of the
  // credit line are ignored and the exit code stays as it is.
  std::signal(SIGPIPE, SIG_IGN);
}

// Ends the process now, whatever the show thread is doing (it may be in a
// long unpaced drawing loop, blocked on the key wait or holding standard
// output, so it is not joined and nothing is flushed: every write of the
// program has been flushed already) and whatever F12's writer is doing
// (its unfinished file is removed). The window goes with the connection.
[[noreturn]] void EndAtOnce(int code) {
  window::EndScreenshots(0);
  _exit(code);
}

// Show thread: wakes the main thread's event wait.
void WakeMainThread() {
  SDL_Event wake{};
  wake.type = WakeEvent;
  SDL_PushEvent(&wake);
}

void WaitForWindowMode(uint8_t mode) {
  std::unique_lock<std::mutex> lock(ModeLock);
  ModeApplied.wait(lock, [mode] { return WindowMode == mode; });
}

// Main thread: shows or hides the window when the show switched modes.
void ApplyRequestedMode() {
  const uint8_t requested = RequestedMode.load();
  {
    std::lock_guard<std::mutex> lock(ModeLock);
    if (requested == WindowMode) return;
  }
  window::ShowWindow(requested == kModeGraphics);
  {
    std::lock_guard<std::mutex> lock(ModeLock);
    WindowMode = requested;
  }
  ModeApplied.notify_all();
}

Nanos Now() { return MonotonicTime().now(); }

// The pacing grid's start, moved on by the pauses (the one going on
// included, so that nothing falls due during it).
Nanos PacingEpoch() {
  std::lock_guard<std::mutex> lock(PauseLock);
  return GridStart + PausedFor + (Paused ? Now() - PausedAt : 0);
}

// Main thread: the Pause key.
void TogglePause() {
  {
    std::lock_guard<std::mutex> lock(PauseLock);
    if (Paused) PausedFor += Now() - PausedAt;
    else PausedAt = Now();
    Paused = !Paused;
  }
  PauseChanged.notify_all();
}

bool IsPaused() {
  std::lock_guard<std::mutex> lock(PauseLock);
  return Paused;
}

// Show thread: waits until refresh `index` is due on the grid, and for as
// long as the show is paused. Refresh 0 is due when it comes, and starts
// the grid.
void PaceRefreshPausable(uint64_t index) {
  std::unique_lock<std::mutex> lock(PauseLock);
  for (;;) {
    PauseChanged.wait(lock, [] { return !Paused; });
    if (index == 0) {
      GridStart = Now() - PausedFor - RefreshDue(0, 0);
      return;
    }
    const Nanos due = RefreshDue(GridStart + PausedFor, index);
    if (Now() >= due) return;
    // Woken early by a pause (or spuriously): look again.
    PauseChanged.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(due)));
  }
}

// The presenter wakes this long after each refresh's instant, by when the
// show's thread has posted it.
constexpr Nanos kPostMargin = 1'000'000;
// Outside graphics mode it only waits for events, waking now and then for
// the show's mode switch and end.
constexpr Nanos kIdleWake = 20'000'000;

// What the title says after a screenshot, and until when.
std::string ScreenshotTitle;
Nanos ScreenshotTitleUntil = 0;

// The title tells a screenshot's note (or why there is none) for a while.
void ShowNote(const std::string& note) {
  ScreenshotTitle = std::string(kTitle) + " - " + note;
  ScreenshotTitleUntil = Now() + kScreenshotNote;
}

// F12: the refresh on screen goes to the writer (screenshots.h), which
// says where it went; the window goes on at once.
void TakeScreenshot() {
  uint64_t index = 0;
  const Picture* shown = window::ShownRefresh(&index);
  std::string why;
  if (!shown) {
    why = "no screenshot: nothing shown yet";
    std::fprintf(stderr, "%s: %s\n", program::Name().data(), why.c_str());
  } else {
    why = window::AskScreenshot(*shown, index, window::ShowsTube(),
                                DebugRefreshes ? window::ReadBackWindow() : window::WindowPixels{});
  }
  if (!why.empty()) ShowNote(why);
}

// The title for now: a screenshot's note for its two seconds, else the
// pause, else the key wait.
void UpdateTitle() {
  static std::string shown = kTitle;
  std::string title = kTitle;
  if (Now() < ScreenshotTitleUntil)
    title = ScreenshotTitle;
  else if (IsPaused())
    title = kPausedTitle;
  else if (KeyWaitReached.load())
    title = kKeyWaitTitle;
  if (title == shown) return;
  shown = title;
  window::SetWindowTitle(title.c_str());
}

// Handles one event; returns true when the window was closed or Esc
// pressed.
bool HandleEvent(const SDL_Event& event, bool* redraw, bool* posted) {
  if (event.type == RefreshPostedEvent) {
    *posted = true;
    return false;
  }
  if (event.type == WakeEvent) return false;
  if (event.type == ScreenshotDoneEvent) {
    const std::string note = window::TakeScreenshotNote();
    if (!note.empty()) ShowNote(note);
    return false;
  }
  switch (event.type) {
    case SDL_QUIT:
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
      break;
    case SDL_KEYDOWN:
      switch (window::KeyDown(event.key.keysym.sym, event.key.keysym.mod,
                              event.key.repeat != 0, Now())) {
        case window::WindowKey::kFullscreen:
          if (const std::string why = window::ToggleFullscreen(); !why.empty()) {
            std::fprintf(stderr, "%s: %s\n", program::Name().data(), why.c_str());
            ShowNote(why);
          }
          break;
        case window::WindowKey::kScreenshot:
          TakeScreenshot();
          break;
        case window::WindowKey::kLook:
          window::ToggleLook();
          break;
        case window::WindowKey::kQuit:
          return true;
        case window::WindowKey::kPause:
          TogglePause();
          break;
        case window::WindowKey::kNone:
          break;
      }
      break;
    case SDL_TEXTINPUT:
      window::TextInput(event.text.text);
      break;
    case SDL_SYSWMEVENT:
      if (window::DestroyedFromOutside(event)) return true;
      break;
    default:
      break;
  }
  if (window::NeedsRedraw(event)) *redraw = true;
  return false;
}

bool GraphicsShown() {
  std::lock_guard<std::mutex> lock(ModeLock);
  return WindowMode == kModeGraphics;
}

// The main thread's loop: events and keys, the show's mode switches, and a
// frame whenever the show's thread posts a refresh (its event wakes the
// loop) or one falls due (at its instant in dos-rate; in host-rate the
// present itself waits for the screen's vertical sync where the renderer
// has one).
int RunMainLoop(std::thread& showThread) {
  bool redraw = true;
  bool posted = false;
  Nanos nextFrame = Now();
  for (;;) {
    if (const int signalNumber = QuitSignal.load()) EndAtOnce(128 + signalNumber);
    if (ShowFinished.load(std::memory_order_acquire)) break;

    const Nanos now = Now();
    SDL_Event event;
    bool got = false;
    if (nextFrame > now) {
      const int waitMs = static_cast<int>((nextFrame - now + 999'999) / 1'000'000);
      got = SDL_WaitEventTimeout(&event, waitMs) != 0;
    } else {
      got = SDL_PollEvent(&event) != 0;
    }
    while (got) {
      if (HandleEvent(event, &redraw, &posted)) EndAtOnce(0);
      got = SDL_PollEvent(&event) != 0;
    }

    window::SettlePendingKey(Now());
    ApplyRequestedMode();
    UpdateTitle();
    const Nanos after = Now();
    if (!GraphicsShown()) {
      nextFrame = after + kIdleWake;
      continue;
    }
    if (after >= nextFrame || redraw || posted) {
      window::PresentFrame(redraw);
      redraw = false;
      posted = false;
    }
    const Nanos epoch = PacingEpoch();
    nextFrame =
        RefreshDue(epoch, static_cast<uint64_t>(present::NewestDueRefresh(epoch, Now()) + 1)) +
        kPostMargin;
    if (IsPaused()) nextFrame = std::min(nextFrame, Now() + kIdleWake);
    if (Now() < ScreenshotTitleUntil) nextFrame = std::min(nextFrame, ScreenshotTitleUntil);
  }
  showThread.join();
  window::EndScreenshots(kScreenshotDrainMs);
  window::ClosePresenter();
  return ShowResult;
}

// The backend, on the show thread.

void ModeChanged(uint8_t mode) {
  const uint8_t shown = mode == kModeGraphics ? kModeGraphics : kModeText;
  RequestedMode.store(shown);
  WakeMainThread();
  WaitForWindowMode(shown);
  if (shown == kModeGraphics) {
    std::lock_guard<std::mutex> lock(PauseLock);
    GridStart = Now();  // until refresh 0 starts the grid
    PausedFor = 0;
    PausedAt = Now();
  }
}

void Refresh(uint64_t index, const uint8_t*, const Picture& picture) {
  PaceRefreshPausable(index);
  present::PostRefresh(index, picture);
  SDL_Event posted{};
  posted.type = RefreshPostedEvent;
  SDL_PushEvent(&posted);
  if (DebugRefreshes)
    present::WriteLine(stderr, present::RefreshLine(program::Name(), index, PictureCrc(picture)));
}

uint8_t ReadKey() {
  if (!KeyWaitReached.exchange(true) && DebugLines)
    present::WriteLine(stderr, present::KeyWaitLine(program::Name(), RefreshesTaken()));
  return present::TakeKey();
}

void ConsoleOut(const char* text, size_t length) {
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

}  // namespace

namespace window {

void SetPictureEncoder(PictureEncoder encoder) { Encoder = encoder; }

void CatchQuitSignals() {
  pthread_sigmask(SIG_BLOCK, &QuitSignals(), nullptr);
  InstallSignalHandlers();
}

int RunWithWindow(const char* program, int (*show)(), const WindowOptions& options) {
  const char* debug = std::getenv("INTRO_DEBUG");
  DebugRefreshes = debug && std::strcmp(debug, "refreshes") == 0;
  DebugLines = DebugRefreshes || (debug && std::strcmp(debug, "1") == 0);
  CatchQuitSignals();  // held while SDL starts, in case main did not
  const char* reason = "";
  if (!OpenPresenter(kTitle, options, DebugLines, &reason)) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", program, reason);
    return 1;
  }
  if (DebugLines) {
    std::fprintf(stderr, "%s: presenting at %s (screen %d Hz)\n", program::Name().data(),
                 PresentingMode() == present::PresentMode::kHostRate ? "host-rate" : "dos-rate",
                 ScreenRefreshRate());
  }
  RefreshPostedEvent = SDL_RegisterEvents(3);
  WakeEvent = RefreshPostedEvent + 1;
  ScreenshotDoneEvent = RefreshPostedEvent + 2;
  StartScreenshots(Encoder, ScreenshotDoneEvent);
  InstallBackend({ModeChanged, Refresh, ReadKey, ConsoleOut});
  // The window shows the picture alone: no record is made.
  SetRefreshContents(false, true);
  // The show thread starts with the signals blocked and keeps them so:
  // they always reach the main thread, and cut its event wait short.
  std::thread showThread([show] {
    ShowResult = show();
    ShowFinished.store(true, std::memory_order_release);
    WakeMainThread();
  });
  pthread_sigmask(SIG_UNBLOCK, &QuitSignals(), nullptr);
  PrepareFrame();  // while the show makes its first refresh
  return RunMainLoop(showThread);
}

}  // namespace window
}  // namespace hw
