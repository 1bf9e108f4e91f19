// The page backend's C++ half. The page's half (page.js) keeps the canvas,
// the events and the page's state; the two meet through the EM_JS and
// EM_ASYNC_JS routines below, which call into the page's IntroPage object,
// and through the exported routines the page calls on key presses, taps
// and visibility changes (never while the show is running, since the show
// and the page's events share one thread). Every wait of the show returns
// to the page; after each the show looks at what the page's events asked
// for: Escape ends the run there, a hidden or paused page holds the show.
#include <emscripten.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "hw/backend.h"
#include "hw/hw.h"
#include "hw/picture.h"
#include "hw/refresh_pacing.h"
#include "present/frame.h"
#include "present/look.h"
#include "present/page_clock.h"
#include "present/page_keys.h"
#include "present/text_screen.h"
#include "present/type_ahead.h"
#include "web.h"

namespace hw {
namespace {

// ---- The page's side -------------------------------------------------------

EM_JS(double, PageNowMs, (), { return performance.now(); });
// Waits about ms milliseconds (the caller checks the clock again).
EM_ASYNC_JS(void, PageWaitMs, (double ms), { await IntroPage.waitMs(ms); });
// Waits for the page's next event: a key press, a tap, the page hidden or
// shown.
EM_ASYNC_JS(void, PageWaitEvent, (), { await IntroPage.nextEvent(); });
// Whether the show has kept the page's event loop waiting long enough that
// it should yield once, and the yield itself.
EM_JS(int, PageYieldDue, (), { return IntroPage.yieldDue() ? 1 : 0; });
EM_ASYNC_JS(void, PageYield, (), { await IntroPage.yieldNow(); });
EM_ASYNC_JS(void, PageHalt, (), { await new Promise(() => {}); });

EM_JS(void, PageModeChanged, (int mode), { IntroPage.modeChanged(mode); });
// A refresh's picture as 8-bit RGB, 320x200; changed says whether it
// differs from the refresh before it.
EM_JS(void, PageRefresh, (double index, const uint8_t* rgb, int changed, double lateness, uint32_t crc),
      { IntroPage.refresh(index, rgb, changed, lateness, crc); });
EM_JS(void, PageStopped, (double index, const uint8_t* rgb), { IntroPage.stopped(index, rgb); });
EM_JS(void, PageNoSuchRefresh, (double stopAt, double refreshes),
      { IntroPage.noSuchRefresh(stopAt, refreshes); });
EM_JS(void, PageText, (const uint8_t* pixels, int width, int height, const uint8_t* palette),
      { IntroPage.text(pixels, width, height, palette); });
EM_JS(void, PageConsole, (const char* text, int length), { IntroPage.console(text, length); });
EM_JS(void, PageKeyWait, (double refreshes), { IntroPage.keyWait(refreshes); });
EM_JS(void, PageEnded, (int code), { IntroPage.ended(code); });
EM_JS(void, PageQuit, (), { IntroPage.quit(); });
EM_JS(int, PageImagesDatBytes, (), { return IntroPage.imagesDat().length; });
EM_JS(void, PageCopyImagesDat, (uint8_t* to), { HEAPU8.set(IntroPage.imagesDat(), to); });
EM_JS(void, PageExplain, (const char* text), { IntroPage.explain(UTF8ToString(text)); });
// The crt look: the page's drawing area in device pixels; rows [top,
// bottom) of the tube, width x height RGBA bytes, for the canvas; the
// picture flat again (its 320x200 RGB); the deterministic mode's stop with
// the tube on the canvas.
EM_JS(int, PageAreaWidth, (), { return IntroPage.area().width; });
EM_JS(int, PageAreaHeight, (), { return IntroPage.area().height; });
EM_JS(void, PageTube, (const uint8_t* rgba, int width, int height, int top, int bottom),
      { IntroPage.tube(rgba, width, height, top, bottom); });
EM_JS(void, PageFlat, (const uint8_t* rgb), { IntroPage.flat(rgb); });
EM_JS(void, PageStoppedTube, (double index), { IntroPage.stoppedTube(index); });

// ---- The backend ------------------------------------------------------------

bool Deterministic = false;
uint64_t StopAt = 0;
uint8_t Mode = kModeText;
uint8_t TextPixels[present::kTextWidth * present::kTextHeight];

// The page shows each refresh's picture, what the monitor drew. The RGB
// frame of the last refresh is kept with its picture, so that a refresh
// converts only the rows that changed and a held picture is not handed
// over again.
ShownRgb Shown;
uint32_t RgbCrc = 0;

// The crt look, made here at the page's size: the picture's pixels and
// each row's overscan colour as RGBA, and the tube they make. A refresh
// draws only the rows of the picture that changed.
present::Look Look = present::Look::kFlat;
struct {
  bool shown = false;  // the canvas holds the tube of the shown picture
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  present::TubeState drawing;
  uint8_t pixels[kScreenWidth * kScreenHeight * 4];
  uint8_t border[kScreenHeight * 4];
} Tube;

// RGB bytes as RGBA, opaque.
void ToRgba(const uint8_t* rgb, int count, uint8_t* rgba) {
  for (int i = 0; i < count; ++i) {
    std::memcpy(rgba + 4 * i, rgb + 3 * i, 3);
    rgba[4 * i + 3] = 255;
  }
}

// Brings the canvas to the tube of picture (whose RGB is rgb) at the
// page's size; false, drawing nothing, when the look is flat or the size
// has no room for the tube's scan lines.
bool DrawPageTube(const Picture& picture, const uint8_t* rgb) {
  const int width = PageAreaWidth(), height = PageAreaHeight();
  if (!present::DrawsTube(Look, width, height)) return false;
  int first = 0, end = kScreenHeight;
  uint8_t pixels[sizeof Tube.pixels], border[sizeof Tube.border], border3[3 * kScreenHeight];
  ToRgba(rgb, kScreenWidth * kScreenHeight, pixels);
  present::OverscanRgb(picture, border3);
  ToRgba(border3, kScreenHeight, border);
  if (Tube.shown && Tube.width == width && Tube.height == height) {
    const size_t row = 4 * kScreenWidth;
    auto same = [&](int r) {
      return std::memcmp(pixels + r * row, Tube.pixels + r * row, row) == 0 &&
             std::memcmp(border + 4 * r, Tube.border + 4 * r, 4) == 0;
    };
    while (first < end && same(first)) ++first;
    while (end > first && same(end - 1)) --end;
    if (first == end) return true;
  }
  std::memcpy(Tube.pixels, pixels, sizeof pixels);
  std::memcpy(Tube.border, border, sizeof border);
  Tube.width = width;
  Tube.height = height;
  Tube.rgba.resize(static_cast<size_t>(width) * height * 4);
  present::DrawTube({Tube.pixels, Tube.border, 4, 0xff000000u}, first, end, Tube.rgba.data(),
                    ptrdiff_t{width} * 4, width, height, &Tube.drawing);
  const present::RowSpan rows = present::TubeRows(Tube.drawing.layout, height, first, end);
  PageTube(Tube.rgba.data(), width, height, rows.top, rows.bottom);
  Tube.shown = true;
  return true;
}

Nanos PageNow() { return static_cast<Nanos>(PageNowMs() * 1e6); }

Nanos ShowNow() { return present::ShowTime(PageNow()); }

// Set by Escape: the run ends at the show's next wait.
bool QuitAsked = false;

// Ends the run at once when Escape was pressed: exit code 0, the credit
// line not written, as when the window is closed. The program stays
// suspended here for good.
void QuitIfAsked() {
  if (!QuitAsked) return;
  PageQuit();
  for (;;) PageHalt();
}

// Sleeps until the show time reaches `when`, waiting out hidden and paused
// stretches.
void ShowSleepUntil(Nanos when) {
  for (;;) {
    QuitIfAsked();
    if (present::ShowTimeHeld()) {
      PageWaitEvent();
      continue;
    }
    const Nanos now = PageNow();
    const Nanos target = present::PageTimeOf(when);
    if (now >= target) return;
    PageWaitMs(static_cast<double>(target - now) / 1e6);
  }
}

void ShowTextScreen() {
  present::RenderTextScreen(TextFont(), TextPixels);
  PageText(TextPixels, present::kTextWidth, present::kTextHeight, present::TextScreenPalette());
}

void ModeChanged(uint8_t mode) {
  Mode = mode;
  Shown.valid = false;
  Tube.shown = false;
  if (mode == kModeGraphics && !Deterministic) StartRefreshPacing({ShowNow, ShowSleepUntil});
  PageModeChanged(mode);
  if (mode != kModeGraphics) ShowTextScreen();
}

// Brings Shown and RgbCrc to picture; returns whether they changed.
bool ConvertPicture(const Picture& picture) {
  if (!ShowInRgb(picture, &Shown)) return false;
  RgbCrc = Crc32(0, Shown.rgb, kRgbFrameBytes);  // PictureCrc, of the frame at hand
  return true;
}

void Refresh(uint64_t index, const uint8_t*, const Picture& picture) {
  if (Deterministic) {
    if (index == StopAt) {
      ShowInRgb(picture, &Shown);
      if (DrawPageTube(picture, Shown.rgb))
        PageStoppedTube(static_cast<double>(index));
      else
        PageStopped(static_cast<double>(index), Shown.rgb);
      PageHalt();  // for good: the page holds this refresh
    }
  } else {
    const Nanos late = PaceRefresh(index);
    const bool changed = ConvertPicture(picture);
    // In the tube the page is told of the refresh as held: the canvas has it.
    const bool tube = DrawPageTube(picture, Shown.rgb);
    PageRefresh(static_cast<double>(index), Shown.rgb, changed && !tube ? 1 : 0,
                static_cast<double>(late), RgbCrc);
  }
  // A show that has fallen behind (or one on the virtual clock) still lets
  // the page draw and take events now and then.
  if (PageYieldDue()) PageYield();
  QuitIfAsked();
}

uint8_t ReadKey() {
  const auto refreshes = static_cast<double>(RefreshesTaken());
  if (Deterministic) {
    PageNoSuchRefresh(static_cast<double>(StopAt), refreshes);
    PageHalt();
  }
  PageKeyWait(refreshes);
  uint8_t key = 0;
  for (;;) {
    QuitIfAsked();
    if (present::TryTakeKey(&key)) return key;
    PageWaitEvent();
  }
}

void ConsoleOut(const char* text, size_t length) {
  present::TextScreenWrite(text, length);
  PageConsole(text, static_cast<int>(length));
  if (Mode != kModeGraphics) ShowTextScreen();
}

// The key value of the press being reported, written by the page.
char KeyValue[64];

}  // namespace

namespace web {

int RunInPage(int (*show)(), std::optional<uint64_t> stopAt, present::Look look) {
  Look = look;
  Deterministic = stopAt.has_value();
  StopAt = stopAt.value_or(0);
  InstallBackend({ModeChanged, Refresh, ReadKey, ConsoleOut});
  // The page shows the picture alone: no record is made.
  SetRefreshContents(false, true);
  return show();
}

std::vector<uint8_t> PageImagesDat() {
  std::vector<uint8_t> bytes(static_cast<size_t>(PageImagesDatBytes()));
  PageCopyImagesDat(bytes.data());
  return bytes;
}

void ExplainFailure(const std::string& text) { PageExplain(text.c_str()); }

void ProgramEnded(int code) { PageEnded(code); }

}  // namespace web
}  // namespace hw

// Called by the page on its events.
extern "C" {

// Where the page writes the key value (UTF-8, NUL-terminated) of a press.
EMSCRIPTEN_KEEPALIVE char* PageKeyValue() { return hw::KeyValue; }

// What a key press did, for the page: kPageKeyTyped also for a key that
// yields nothing.
enum PageKeyAction : int {
  kPageKeyTyped = 0,
  kPageKeyFullscreen = 1,
  kPageKeyQuit = 2,
  kPageKeyPaused = 3,
  kPageKeyResumed = 4,
  kPageKeyLook = 5,
};

// The page's drawing area changed size, or F9 asked for the other look:
// the picture on the canvas is drawn again in the look at the new size
// (flat where the tube does not fit).
EMSCRIPTEN_KEEPALIVE void PageRedraw(int toggleLook) {
  using hw::Tube;
  if (toggleLook)
    hw::Look = hw::Look == present::Look::kCrt ? present::Look::kFlat : present::Look::kCrt;
  if (hw::Mode != hw::kModeGraphics || !hw::Shown.valid) return;
  const bool was = Tube.shown;
  Tube.shown = Tube.shown && !toggleLook;
  if (!hw::DrawPageTube(hw::Shown.shown, hw::Shown.rgb)) {
    Tube.shown = false;
    if (was || toggleLook) hw::PageFlat(hw::Shown.rgb);
  }
}

// One key press at nowMs on the page's clock.
EMSCRIPTEN_KEEPALIVE int PageKeyPressed(int modifiers, int repeat, double nowMs) {
  hw::KeyValue[sizeof hw::KeyValue - 1] = '\0';
  using present::KeyMeaning;
  switch (present::PageKeyDown(std::string_view(hw::KeyValue), static_cast<uint8_t>(modifiers),
                               repeat != 0)) {
    case KeyMeaning::kFullscreen:
      return kPageKeyFullscreen;
    case KeyMeaning::kQuit:
      hw::QuitAsked = true;
      return kPageKeyQuit;
    case KeyMeaning::kPause:
      return present::TogglePause(static_cast<hw::Nanos>(nowMs * 1e6)) ? kPageKeyPaused
                                                                         : kPageKeyResumed;
    case KeyMeaning::kLook:
      PageRedraw(1);
      return kPageKeyLook;
    case KeyMeaning::kNothing:
    case KeyMeaning::kScreenshot:  // the page has none
    case KeyMeaning::kKey:
    case KeyMeaning::kTextKey:
      break;
  }
  return kPageKeyTyped;
}

// One tap or click on the page (a single one: the page has waited out the
// double-tap time).
EMSCRIPTEN_KEEPALIVE void PageTapped() { present::PageTapped(); }

// The page was hidden (1) or shown (0) at nowMs on its clock.
EMSCRIPTEN_KEEPALIVE void PageVisibilityChanged(int hidden, double nowMs) {
  const auto now = static_cast<hw::Nanos>(nowMs * 1e6);
  if (hidden)
    present::PageHidden(now);
  else
    present::PageShown(now);
}

}  // extern "C"
