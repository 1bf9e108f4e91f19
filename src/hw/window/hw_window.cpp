// The window backend: the show on a thread of its own, SDL on the main one.
//
// The show thread never calls SDL. It talks to the main thread through a
// few atomics (the requested display mode, the key-wait flag, the end of
// the show), one condition variable for the mode switch and the type-ahead
// buffer. The main thread runs the window: events, the keyboard, and a
// frame presented 70 times a second, each sampling the Display and the DAC
// as they are at that moment.
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <signal.h>
#include <unistd.h>

#include "hw/hw.h"
#include "hw/retrace_clock.h"
#include "keys.h"
#include "presenter.h"
#include "type_ahead.h"
#include "window.h"
#include "x_errors.h"

namespace hw {
namespace {

constexpr char kTitle[] = "Krandolite intro";
constexpr char kKeyWaitTitle[] = "Krandolite intro - press a key";

// Set by the SIGINT/SIGTERM handler; the main loop ends the run.
std::atomic<int> QuitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The mode the show asked for, and the one the window shows.
std::atomic<uint8_t> RequestedMode{kModeText};
std::mutex ModeLock;
std::condition_variable ModeApplied;
uint8_t WindowMode = kModeText;  // guarded by ModeLock

std::atomic<bool> KeyWaitReached{false};
std::atomic<bool> ShowFinished{false};
int ShowResult = 0;  // read after the show thread is joined

bool DebugLines = false;
uint64_t Retraces = 0;  // show thread only

void OnQuitSignal(int signal_number) { QuitSignal.store(signal_number); }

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
// long unpaced drawing loop or blocked on the key wait, so it is not joined).
[[noreturn]] void EndAtOnce(int code) {
  window::ClosePresenter();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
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

Nanos Now() { return MonotonicClock().now(); }

// Handles one event; returns true when the window was closed.
bool HandleEvent(const SDL_Event& event, bool* redraw) {
  switch (event.type) {
    case SDL_QUIT:
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
      break;
    case SDL_KEYDOWN:
      if (window::KeyDown(event.key.keysym.sym, event.key.keysym.mod, event.key.repeat != 0,
                          Now()))
        window::ToggleFullscreen();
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

int RunMainLoop(std::thread& show_thread) {
  bool redraw = true;
  bool titled = false;
  Nanos next_frame = Now();
  for (;;) {
    if (const int signal_number = QuitSignal.load()) EndAtOnce(128 + signal_number);
    if (ShowFinished.load(std::memory_order_acquire)) break;

    const Nanos now = Now();
    SDL_Event event;
    bool got = false;
    if (next_frame > now) {
      const int wait_ms = static_cast<int>((next_frame - now + 999'999) / 1'000'000);
      got = SDL_WaitEventTimeout(&event, wait_ms) != 0;
    } else {
      got = SDL_PollEvent(&event) != 0;
    }
    while (got) {
      if (HandleEvent(event, &redraw)) EndAtOnce(0);
      got = SDL_PollEvent(&event) != 0;
    }

    window::SettlePendingKey(Now());
    ApplyRequestedMode();
    if (!titled && KeyWaitReached.load()) {
      window::SetWindowTitle(kKeyWaitTitle);
      titled = true;
    }
    const Nanos after = Now();
    if (after >= next_frame) {
      bool shown;
      {
        std::lock_guard<std::mutex> lock(ModeLock);
        shown = WindowMode == kModeGraphics;
      }
      if (shown) {
        window::PresentFrame(redraw);
        redraw = false;
      }
      next_frame += kRetracePeriod;
      if (next_frame <= after) next_frame = after + kRetracePeriod;
    }
  }
  show_thread.join();
  window::ClosePresenter();
  return ShowResult;
}

}  // namespace

void SetVideoMode(uint8_t mode) {
  const uint8_t shown = mode == kModeGraphics ? kModeGraphics : kModeText;
  if (shown == kModeGraphics) {
    for (auto& byte : DisplayMemory)
      std::atomic_ref<uint8_t>(byte).store(0, std::memory_order_relaxed);
    LoadDefaultPalette();
  }
  RequestedMode.store(shown);
  WaitForWindowMode(shown);
  if (shown == kModeGraphics) StartRetraceClock(MonotonicClock());
}

void WaitForRetrace() {
  ++Retraces;
  SleepUntilNextRetrace();
}

uint8_t ReadKeyWithEcho() {
  if (!KeyWaitReached.exchange(true) && DebugLines) {
    std::fprintf(stderr, "intro: waiting for key after %llu retraces\n",
                 static_cast<unsigned long long>(Retraces));
    std::fflush(stderr);
  }
  const uint8_t key = window::TakeKey();
  const char echo = static_cast<char>(key);
  ConsoleWrite(&echo, 1);
  return key;
}

void ConsoleWrite(const char* text, size_t length) {
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

namespace window {

void CatchQuitSignals() {
  pthread_sigmask(SIG_BLOCK, &QuitSignals(), nullptr);
  InstallSignalHandlers();
}

int RunWithWindow(const char* program, int (*show)()) {
  const char* debug = std::getenv("INTRO_DEBUG");
  DebugLines = debug && std::strcmp(debug, "1") == 0;
  CatchQuitSignals();  // held while SDL starts, in case main did not
  const char* reason = "";
  if (!OpenPresenter(kTitle, &reason)) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", program, reason);
    return 1;
  }
  // The show thread starts with the signals blocked and keeps them so:
  // they always reach the main thread, and cut its event wait short.
  std::thread show_thread([show] {
    ShowResult = show();
    ShowFinished.store(true, std::memory_order_release);
  });
  pthread_sigmask(SIG_UNBLOCK, &QuitSignals(), nullptr);
  return RunMainLoop(show_thread);
}

}  // namespace window
}  // namespace hw
