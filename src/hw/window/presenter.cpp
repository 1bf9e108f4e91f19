/*
 * Takes the newest posted refresh, turns it into RGB pixels and draws them letterboxed in an SDL
 * window. The picture goes through two textures: one is enlarged by a whole factor with hard pixel
 * edges, the other is then scaled smoothly to its final size. Window, renderer, textures and the
 * last picture drawn are file-level state without a lock, so the calls belong on the one thread
 * that runs SDL. OpenPresenter must succeed before anything is shown or drawn, and a screenshot
 * reuses the pixels left by the last drawn frame.
 */
#include "presenter.h"

#include <SDL.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "geometry.h"
#include "hw/picture.h"
#include "mailbox.h"
#include "no_display.h"
#include "files/png_frame.h"
#include "x_errors.h"

namespace hw::window {
namespace {

constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Frame = nullptr;       // 320x200, nearest neighbour
SDL_Texture* Prescaled = nullptr;   // 320k x 200k render target, filtered
// The factor last tried, kept even when creating the target failed, so that a renderer without
// target support is not asked again at each frame. 0 means none tried, and it can't match a real
// factor, since those start at 1.
int PrescaledFactor = 0;

Picture Sample;                     // the newest refresh taken
Picture LastShown;
uint64_t SampleIndex = 0;
uint64_t LastShownIndex = 0;
bool HaveSample = false;
bool HaveShown = false;
PresentMode Presenting = PresentMode::kDosRate;
int ScreenHz = 0;
uint8_t Pixels[kRgbFrameBytes];     // LastShown as 8-bit r, g, b

// Zeroing the factor makes EnsurePrescaled build a new target at the next frame, even for an
// unchanged window size.
void DestroyTextures() {
  if (Prescaled) SDL_DestroyTexture(Prescaled);
  if (Frame) SDL_DestroyTexture(Frame);
  Prescaled = Frame = nullptr;
  PrescaledFactor = 0;
}

bool CreateFrameTexture() {
  Frame = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                            kWidth, kHeight);
  if (!Frame) return false;
  SDL_SetTextureScaleMode(Frame, SDL_ScaleModeNearest);
  return true;
}

// The prescale target for factor k; without render-target support the
// frame is scaled straight to the window instead.
void EnsurePrescaled(int factor) {
  if (factor == PrescaledFactor) return;
  if (Prescaled) SDL_DestroyTexture(Prescaled);
  Prescaled = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kWidth * factor, kHeight * factor);
  // Smooth filtering here only shrinks an already enlarged picture. For a shown area of 960x720
  // the factor is 4 (200 x 3 is less than 720), so a 1280x800 target is reduced to fit.
  if (Prescaled) SDL_SetTextureScaleMode(Prescaled, SDL_ScaleModeLinear);
  PrescaledFactor = factor;
}

}  // namespace

bool OpenPresenter(const char* title, const WindowOptions& options, const char** reason) {
  // Keeps SDL from turning SIGINT and SIGTERM into quit events, which would look like a closed
  // window and lose the 128+signal exit code.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *reason = SDL_GetError();
    return false;
  }
  *reason = InvisibleDriverReason(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"));
  if (*reason) {
    SDL_Quit();
    return false;
  }
  // These bounds stand in when the display can't report its usable area.
  SDL_Rect usable{0, 0, 640, 480};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = DefaultWindowScale(usable.w, usable.h);
  const int width = options.width > 0 ? options.width : 320 * scale;
  const int height = options.height > 0 ? options.height : 240 * scale;
  const Uint32 full = options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  Window = SDL_CreateWindow(
      title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | full);
  if (Window) {
    SDL_SetWindowMinimumSize(Window, 320, 240);
    if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);  // as ToggleFullscreen does
    SDL_DisplayMode mode;
    ScreenHz = SDL_GetWindowDisplayMode(Window, &mode) == 0 ? mode.refresh_rate : 0;
    // Resolved before the renderer exists, because vsync is requested through its creation flags.
    Presenting = ResolvePresentMode(options.present, ScreenHz);
    const Uint32 vsync = Presenting == PresentMode::kHostRate ? SDL_RENDERER_PRESENTVSYNC : 0;
    Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_TARGETTEXTURE | vsync);
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE | vsync);
  }
  if (!Window || !Renderer || !CreateFrameTexture()) {
    *reason = SDL_GetError();
    ClosePresenter();
    return false;
  }
  WatchForOutsideDestroy(Window);
  return true;
}

// Works on a half-opened presenter too, as OpenPresenter calls it on failure. Textures go before
// the renderer that owns them, and the renderer before its window.
void ClosePresenter() {
  DestroyTextures();
  if (Renderer) SDL_DestroyRenderer(Renderer);
  if (Window) SDL_DestroyWindow(Window);
  Renderer = nullptr;
  Window = nullptr;
  SDL_Quit();
}

void ShowWindow(bool shown) {
  if (shown) {
    SDL_ShowWindow(Window);
    SDL_RaiseWindow(Window);
  } else {
    SDL_HideWindow(Window);
  }
}

void SetWindowTitle(const char* title) { SDL_SetWindowTitle(Window, title); }

PresentMode PresentingMode() { return Presenting; }
int ScreenRefreshRate() { return ScreenHz; }

void ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

// Returns the name of the file written, or an empty string with the cause in error.
std::string SaveScreenshot(std::string* error) {
  if (!HaveShown) {
    *error = "nothing shown yet";
    return "";
  }
  // A free name: an existing file, link or anything else of that name is
  // left alone and the next suffix tried.
  char name[64];
  struct stat info;
  for (int n = 1;; ++n) {
    if (n == 1)
      std::snprintf(name, sizeof name, "intro-refresh-%05llu.png",
                    static_cast<unsigned long long>(LastShownIndex));
    else
      std::snprintf(name, sizeof name, "intro-refresh-%05llu-%d.png",
                    static_cast<unsigned long long>(LastShownIndex), n);
    // lstat looks at a link itself, so even a dangling link counts as a taken name.
    if (lstat(name, &info) != 0) break;
    if (n == 1000) {
      *error = "no free file name";
      return "";
    }
  }
  // Each pixel 5 x 6, for a 4:3 picture.
  std::vector<uint8_t> scaled(static_cast<size_t>(kRgbFrameBytes) * 30);
  // Output pixel (7, 13) reads source pixel (1, 2), which is pixel 2 x 320 + 1 = 641, at byte
  // 1923.
  for (int y = 0; y < kHeight * 6; ++y)
    for (int x = 0; x < kWidth * 5; ++x)
      std::memcpy(&scaled[(static_cast<size_t>(y) * kWidth * 5 + x) * 3],
                  &Pixels[((y / 6) * kWidth + x / 5) * 3], 3);
  if (!pngframe::WriteRgb24Png(name, kWidth * 5, kHeight * 6, scaled.data(), error)) return "";
  return name;
}

// Without force, only a new refresh whose picture differs from the last one is drawn.
void PresentFrame(bool force) {
  uint64_t index = 0;
  if (TakeNewestRefresh(&Sample, &index)) {
    SampleIndex = index;
    HaveSample = true;
  } else if (!force) {
    return;
  }
  if (!HaveSample) return;  // nothing due yet: the window stays black
  // A refresh like the one on screen is not drawn again (most of the show
  // holds still between its retraces), unless the window needs it.
  const bool same = HaveShown && SamePicture(Sample, LastShown);
  // Advances even when the picture is unchanged, so a screenshot carries the number of the newest
  // refresh taken.
  LastShownIndex = SampleIndex;
  if (same && !force) return;
  CopyPicture(Sample, &LastShown);
  HaveShown = true;
  PictureToRgb(LastShown, Pixels);
  if (!Frame && !CreateFrameTexture()) return;
  SDL_UpdateTexture(Frame, nullptr, Pixels, kWidth * 3);

  int width = 0, height = 0;
  // Asks for the size in pixels, which can exceed the window's size on a high-DPI display.
  SDL_GetRendererOutputSize(Renderer, &width, &height);
  const Rect shown = LetterboxRect(width, height);
  const SDL_Rect target{shown.x, shown.y, shown.w, shown.h};
  EnsurePrescaled(PrescaleFactor(shown));
  SDL_Texture* picture = Frame;
  if (Prescaled && SDL_SetRenderTarget(Renderer, Prescaled) == 0) {
    SDL_RenderCopy(Renderer, Frame, nullptr, nullptr);
    // Drawing must return to the window here, or the clear and final copy below would land in the
    // prescale target.
    SDL_SetRenderTarget(Renderer, nullptr);
    picture = Prescaled;
  }
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  SDL_RenderCopy(Renderer, picture, nullptr, &target);
  SDL_RenderPresent(Renderer);
}

bool NeedsRedraw(const SDL_Event& event) {
  if (event.type == SDL_RENDER_DEVICE_RESET) {
    DestroyTextures();  // lost with the device; made again at the next frame
    return true;
  }
  // Only the contents of targets are lost here, and PresentFrame refills the prescale target on
  // each draw, so a forced frame is enough.
  if (event.type == SDL_RENDER_TARGETS_RESET) return true;
  if (event.type != SDL_WINDOWEVENT) return false;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      return true;
    default:
      return false;
  }
}

}  // namespace hw::window
