// The page backend's C++ half. The page's half (page.js) keeps the canvas,
// the events and the page's state; the two meet through the EM_JS and
// EM_ASYNC_JS routines below, which call into the page's IntroPage object,
// and through the three exported routines the page calls on key presses
// and visibility changes (never while the show is running, since the show
// and the page's events share one thread).
#include <emscripten.h>

#include <cstring>
#include <string_view>

#include "hw/backend.h"
#include "hw/hw.h"
#include "hw/refresh_pacing.h"
#include "page_clock.h"
#include "page_keys.h"
#include "text_screen.h"
#include "web.h"

namespace hw {
namespace {

// ---- The page's side -------------------------------------------------------

EM_JS(double, PageNowMs, (), { return performance.now(); });
// Waits about ms milliseconds (the caller checks the clock again).
EM_ASYNC_JS(void, PageWaitMs, (double ms), { await IntroPage.waitMs(ms); });
EM_ASYNC_JS(void, PageWaitShown, (), { await IntroPage.whenShown(); });
// Whether the show has kept the page's event loop waiting long enough that
// it should yield once, and the yield itself.
EM_JS(int, PageYieldDue, (), { return IntroPage.yieldDue() ? 1 : 0; });
EM_ASYNC_JS(void, PageYield, (), { await IntroPage.yieldNow(); });
EM_ASYNC_JS(void, PageHalt, (), { await new Promise(() => {}); });

EM_JS(void, PageModeChanged, (int mode), { IntroPage.modeChanged(mode); });
EM_JS(void, PageRefresh, (double index, const uint8_t* record, double lateness, uint32_t crc),
      { IntroPage.refresh(index, record, lateness, crc); });
EM_JS(void, PageStopped, (double index, const uint8_t* record),
      { IntroPage.stopped(index, record); });
EM_JS(void, PageNoSuchRefresh, (double stopAt, double refreshes),
      { IntroPage.noSuchRefresh(stopAt, refreshes); });
EM_JS(void, PageText, (const uint8_t* pixels, int width, int height, const uint8_t* palette),
      { IntroPage.text(pixels, width, height, palette); });
EM_JS(void, PageConsole, (const char* text, int length), { IntroPage.console(text, length); });
EM_JS(void, PageKeyWait, (double refreshes), { IntroPage.keyWait(refreshes); });
EM_ASYNC_JS(void, PageWaitForKey, (), { await IntroPage.nextKeyPress(); });
EM_JS(void, PageEnded, (int code), { IntroPage.ended(code); });

// ---- The backend ------------------------------------------------------------

bool Deterministic = false;
uint64_t StopAt = 0;
uint8_t Mode = kModeText;
uint8_t TextPixels[page::kTextWidth * page::kTextHeight];

Nanos PageNow() { return static_cast<Nanos>(PageNowMs() * 1e6); }

Nanos ShowNow() { return page::ShowTime(PageNow()); }

// Sleeps until the show time reaches `when`, waiting out hidden stretches.
void ShowSleepUntil(Nanos when) {
  for (;;) {
    if (page::PageIsHidden()) {
      PageWaitShown();
      continue;
    }
    const Nanos now = PageNow();
    const Nanos target = page::PageTimeOf(when);
    if (now >= target) return;
    PageWaitMs(static_cast<double>(target - now) / 1e6);
  }
}

void ShowTextScreen() {
  page::RenderTextScreen(TextFont(), TextPixels);
  PageText(TextPixels, page::kTextWidth, page::kTextHeight, page::TextScreenPalette());
}

void ModeChanged(uint8_t mode) {
  Mode = mode;
  if (mode == kModeGraphics && !Deterministic) StartRefreshPacing({ShowNow, ShowSleepUntil});
  PageModeChanged(mode);
  if (mode != kModeGraphics) ShowTextScreen();
}

// The page still draws the adapter's record at the retrace; the picture is
// what it is to show.
void Refresh(uint64_t index, const uint8_t* record, const Picture&) {
  if (Deterministic) {
    if (index == StopAt) {
      PageStopped(static_cast<double>(index), record);
      PageHalt();  // for good: the page holds this refresh
    }
  } else {
    const Nanos late = PaceRefresh(index);
    PageRefresh(static_cast<double>(index), record, static_cast<double>(late), RecordCrc(record));
  }
  // A show that has fallen behind (or one on the virtual clock) still lets
  // the page draw and take events now and then.
  if (PageYieldDue()) PageYield();
}

uint8_t ReadKey() {
  const auto refreshes = static_cast<double>(RefreshesTaken());
  if (Deterministic) {
    PageNoSuchRefresh(static_cast<double>(StopAt), refreshes);
    PageHalt();
  }
  PageKeyWait(refreshes);
  uint8_t key = 0;
  while (!page::TakePageKey(&key)) PageWaitForKey();
  return key;
}

void ConsoleOut(const char* text, size_t length) {
  page::TextScreenWrite(text, length);
  PageConsole(text, static_cast<int>(length));
  if (Mode != kModeGraphics) ShowTextScreen();
}

// The key value of the press being reported, written by the page.
char KeyValue[64];

}  // namespace

namespace web {

int RunInPage(int (*show)(), std::optional<uint64_t> stopAt) {
  Deterministic = stopAt.has_value();
  StopAt = stopAt.value_or(0);
  InstallBackend({ModeChanged, Refresh, ReadKey, ConsoleOut});
  return show();
}

void ProgramEnded(int code) { PageEnded(code); }

}  // namespace web
}  // namespace hw

// Called by the page on its events.
extern "C" {

// Where the page writes the key value (UTF-8, NUL-terminated) of a press.
EMSCRIPTEN_KEEPALIVE char* PageKeyValue() { return hw::KeyValue; }

// One key press; returns 1 when it toggles full screen.
EMSCRIPTEN_KEEPALIVE int PageKeyPressed(int modifiers, int repeat) {
  hw::KeyValue[sizeof hw::KeyValue - 1] = '\0';
  return hw::page::PageKeyDown(std::string_view(hw::KeyValue), static_cast<uint8_t>(modifiers),
                               repeat != 0)
             ? 1
             : 0;
}

// The page was hidden (1) or shown (0) at nowMs on its clock.
EMSCRIPTEN_KEEPALIVE void PageVisibilityChanged(int hidden, double nowMs) {
  const auto now = static_cast<hw::Nanos>(nowMs * 1e6);
  if (hidden)
    hw::page::PageHidden(now);
  else
    hw::page::PageShown(now);
}

}  // extern "C"
