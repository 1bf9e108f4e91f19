#include "presenter.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/program.h"
#include "hw/picture.h"
#include "no_display.h"
#include "present/frame.h"
#include "present/geometry.h"
#include "present/look.h"
#include "present/mailbox.h"
#include "present/window_frame.h"
#include "present/window_lines.h"
#include "x_errors.h"

namespace hw::window {
namespace {

// Where the picture goes: the window's own pixels (written here, sent to
// the display as they are: the one pass of a software renderer), or a
// renderer's streaming texture of the letterbox's size, copied 1:1.
enum class Output { kSurface, kRenderer };

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Scaled = nullptr;  // the letterbox's size (the tube: the window's), renderer only
int ScaledWidth = 0, ScaledHeight = 0;
Output Target = Output::kRenderer;
present::PresentMode Presenting = present::PresentMode::kDosRate;
int ScreenHz = 0;

// What the window shows: the refresh on screen with its scaling, so that
// each refresh costs the rows it changes.
present::WindowFrame Frame;
uint64_t ShownIndex = 0;
// The surface the last frame went into and its size (surface output): a
// new one holds nothing yet. Stale: the next frame is drawn whole (a
// device reset).
SDL_Surface* DrawnSurface = nullptr;
int DrawnWidth = 0, DrawnHeight = 0;
bool Stale = true;
// The frame's pixels where they are not the output's own: the letterbox
// (renderer output, sent to the texture by rows), or the whole window
// (surface output of a format other than the frame's, converted by rows).
std::vector<uint32_t> Pixels;

// The look (look.h): the one asked for, whether its lack of room was said,
// and whether the frame on screen is the tube.
present::Look CurrentLook = present::Look::kFlat;
bool SaidNoRoom = false;
bool ShowingTube = false;

// Full screen made by hand, with no window manager to make it: the
// window's place before.
bool OwnFullscreen = false;
SDL_Rect Windowed{};

// A surface whose pixels are the frame's own (present/frame.h): 32 bits,
// red, green, blue in bits 16, 8, 0, and at most an alpha channel above.
bool FramePixelsFit(const SDL_PixelFormat* f) {
  return f->BytesPerPixel == 4 && f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0 &&
         f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
}

// Mesa's software rasterizers and the like: a GL renderer that draws on the
// CPU, where a textured draw of the window costs more than the picture's
// own scaling.
bool DrawsOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(name, software)) return true;
  return false;
}

// Whether the frame of that size is drawn as the tube; says once when the
// crt look has no room in the window.
bool TubeFits(int width, int height) {
  const bool tube = present::DrawsTube(CurrentLook, width, height);
  const std::string notice =
      present::NoRoomNotice(program::Name(), CurrentLook, width, height, &SaidNoRoom);
  if (!notice.empty()) present::WriteLine(stderr, notice);
  return tube;
}

void DestroyTextures() {
  if (Scaled) SDL_DestroyTexture(Scaled);
  Scaled = nullptr;
  ScaledWidth = ScaledHeight = 0;
}

// Window pixels of any 32-bit format as RGB bytes.
WindowPixels ToRgb(const uint8_t* pixels, int pitch, int width, int height,
                   const SDL_PixelFormat* f) {
  WindowPixels out;
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t p;
      std::memcpy(&p, pixels + static_cast<size_t>(y) * pitch + 4 * x, 4);
      uint8_t* o = &out.rgb[(static_cast<size_t>(y) * width + x) * 3];
      SDL_GetRGB(p, f, &o[0], &o[1], &o[2]);
    }
  return out;
}

void DrawToSurface(const Picture& picture, bool force) {
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (!surface) return;
  const int width = surface->w, height = surface->h;
  const bool tube = TubeFits(width, height);
  const bool fresh = Stale || surface != DrawnSurface || width != DrawnWidth ||
                     height != DrawnHeight || tube != ShowingTube;
  ShowingTube = tube;
  auto update = [&](uint32_t* out, int pitch) {
    return tube ? present::UpdateTubeFrame(picture, width, height, out, pitch, fresh, &Frame)
                : present::UpdateWindowFrame(picture, width, height, out, pitch, fresh, &Frame);
  };
  const SDL_PixelFormat* f = surface->format;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  present::RowBand rows;
  if (FramePixelsFit(f)) {
    rows = update(reinterpret_cast<uint32_t*>(pixels), surface->pitch);
  } else if (f->BytesPerPixel == 4 || f->BytesPerPixel == 2 || f->BytesPerPixel == 3) {
    Pixels.resize(static_cast<size_t>(width) * height);
    rows = update(Pixels.data(), width * 4);
    if (!present::IsEmpty(rows))
      SDL_ConvertPixels(width, rows.end - rows.first, SDL_PIXELFORMAT_ARGB8888,
                        Pixels.data() + static_cast<size_t>(rows.first) * width, width * 4,
                        f->format, pixels + static_cast<size_t>(rows.first) * surface->pitch,
                        surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  DrawnSurface = surface;
  DrawnWidth = width;
  DrawnHeight = height;
  Stale = false;
  if (force || fresh) {
    SDL_UpdateWindowSurface(Window);
  } else if (!present::IsEmpty(rows)) {
    // The changed rows, as wide as the picture (the bars never change; the
    // tube's border does).
    const present::Rect box = tube ? present::Rect{0, 0, width, height}
                                   : present::LetterboxRect(width, height);
    const SDL_Rect band{box.x, rows.first, box.w, rows.end - rows.first};
    SDL_UpdateWindowSurfaceRects(Window, &band, 1);
  }
}

// The texture copied into its letterbox (the tube: the whole window),
// black around.
void RenderScaled(int width, int height) {
  const present::Rect box =
      ShowingTube ? present::Rect{0, 0, width, height} : present::LetterboxRect(width, height);
  const SDL_Rect target{box.x, box.y, box.w, box.h};
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  SDL_RenderCopy(Renderer, Scaled, nullptr, &target);
}

void DrawWithRenderer(const Picture& picture, bool force) {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(Renderer, &width, &height);
  const bool tube = TubeFits(width, height);
  // The tube fills the window's texture; the flat picture its letterbox.
  const present::Rect box =
      tube ? present::Rect{0, 0, width, height} : present::LetterboxRect(width, height);
  if (box.w <= 0 || box.h <= 0) return;
  bool fresh = Stale || tube != ShowingTube;
  ShowingTube = tube;
  if (!Scaled || ScaledWidth != box.w || ScaledHeight != box.h) {
    DestroyTextures();
    Scaled = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               box.w, box.h);
    if (!Scaled) return;
    SDL_SetTextureScaleMode(Scaled, SDL_ScaleModeNearest);
    ScaledWidth = box.w;
    ScaledHeight = box.h;
    fresh = true;
  }
  Pixels.resize(static_cast<size_t>(box.w) * box.h);
  const present::RowBand rows =
      tube ? present::UpdateTubeFrame(picture, box.w, box.h, Pixels.data(), box.w * 4, fresh, &Frame)
           : present::UpdatePictureFrame(picture, box.w, box.h, Pixels.data(), box.w * 4, fresh,
                                         &Frame);
  Stale = false;
  if (present::IsEmpty(rows) && !force) return;
  if (!present::IsEmpty(rows)) {
    const SDL_Rect band{0, rows.first, box.w, rows.end - rows.first};
    SDL_UpdateTexture(Scaled, &band, Pixels.data() + static_cast<size_t>(rows.first) * box.w,
                      box.w * 4);
  }
  RenderScaled(width, height);
  SDL_RenderPresent(Renderer);
}

bool ShowLibraryLines = false;

void DropLogLine(void*, int, SDL_LogPriority, const char*) {}

// Points standard error at the null device, unless the libraries' lines are
// to be shown: what SDL, the display's client library and the graphics
// driver say while they start (a display they do not find, a driver they
// cannot load) is theirs to say, not the program's. Returns what
// RestoreStandardError takes back (-1: nothing was moved). Only the main
// thread runs while the window opens.
int QuietenLibraries() {
  if (ShowLibraryLines) return -1;
  std::fflush(stderr);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return -1;
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved >= 0) {
    SetLostLineDescriptor(saved);  // the program's own line still gets through
    dup2(null, STDERR_FILENO);
  }
  close(null);
  return saved;
}

void RestoreStandardError(int saved) {
  if (saved < 0) return;
  dup2(saved, STDERR_FILENO);
  SetLostLineDescriptor(-1);
  close(saved);
}

}  // namespace

bool OpenPresenter(const char* title, const WindowOptions& options, bool libraryLines,
                   const char** reason) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  ShowLibraryLines = libraryLines;
  if (!libraryLines) SDL_LogSetOutputFunction(DropLogLine, nullptr);
  WatchDisplayConnection();  // before SDL opens the display, and again after
  const int quiet = QuietenLibraries();
  const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
  RestoreStandardError(quiet);
  if (!started) {
    *reason = SDL_GetError();
    return false;
  }
  *reason = InvisibleDriverReason(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"));
  if (*reason) {
    SDL_Quit();
    return false;
  }
  WatchDisplayConnection();
  SDL_Rect usable{0, 0, 640, 480};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = present::DefaultWindowScale(usable.w, usable.h);
  const int width = options.width > 0 ? options.width : present::kWindowUnitWidth * scale;
  const int height = options.height > 0 ? options.height : present::kWindowUnitHeight * scale;
  const Uint32 full = options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  Window = SDL_CreateWindow(
      title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | full);
  if (Window) {
    SDL_SetWindowMinimumSize(Window, present::kWindowUnitWidth, present::kWindowUnitHeight);
    if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);  // as ToggleFullscreen does
    SDL_DisplayMode mode;
    ScreenHz = SDL_GetWindowDisplayMode(Window, &mode) == 0 ? mode.refresh_rate : 0;
    Presenting = present::ResolvePresentMode(options.presentMode, ScreenHz);
    CurrentLook = options.look;
    const Uint32 vsync =
        Presenting == present::PresentMode::kHostRate ? SDL_RENDERER_PRESENTVSYNC : 0;
    // A display connection lost by now ends the run here, with its line,
    // rather than inside the graphics driver.
    CheckDisplayConnection(Window);
    // The renderer a user names is used as it is; otherwise one that would
    // draw on the CPU gives way to the window's own pixels, and on a
    // display without a graphics card GL is not even started.
    const char* chosen = SDL_getenv("SDL_RENDER_DRIVER");
    const bool named = chosen && *chosen;
    if (named || !NoGraphicsCard(Window)) {
      const int quietRenderer = QuietenLibraries();
      Renderer = SDL_CreateRenderer(Window, -1, vsync);
      RestoreStandardError(quietRenderer);
    }
    if (!Renderer || (!named && DrawsOnTheCpu(Renderer))) {
      if (Renderer) SDL_DestroyRenderer(Renderer);
      Renderer = nullptr;
      // The window's pixels go to the display as they are, not through a
      // texture of yet another renderer.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      Target = SDL_GetWindowSurface(Window) ? Output::kSurface : Output::kRenderer;
      if (Target == Output::kRenderer)
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE | vsync);
    }
  }
  if (!Window || (Target == Output::kRenderer && !Renderer)) {
    *reason = SDL_GetError();
    ClosePresenter();
    return false;
  }
  WatchForOutsideDestroy(Window);
  return true;
}



void ClosePresenter() {
  DestroyTextures();
  if (Renderer) SDL_DestroyRenderer(Renderer);
  if (Window) SDL_DestroyWindow(Window);
  Renderer = nullptr;
  Window = nullptr;
  SDL_Quit();
}

void PrepareFrame() {
  if (Target != Output::kSurface) return;
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (!surface) return;
  // A black window, so that the first refresh is drawn as any other and
  // the surface's memory is in place by then.
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  DrawnSurface = surface;
  DrawnWidth = surface->w;
  DrawnHeight = surface->h;
  Stale = false;
  Frame.scaling.fresh = true;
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

present::PresentMode PresentingMode() { return Presenting; }
int ScreenRefreshRate() { return ScreenHz; }

std::string ToggleFullscreen() {
  if (OwnFullscreen) {
    SDL_SetWindowBordered(Window, SDL_TRUE);
    SDL_SetWindowSize(Window, Windowed.w, Windowed.h);
    SDL_SetWindowPosition(Window, Windowed.x, Windowed.y);
    SDL_ShowCursor(SDL_ENABLE);
    OwnFullscreen = false;
    return "";
  }
  const bool full = SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!full && !WindowManagerRunning(Window)) {
    // Nobody to honour the request: the window takes the screen itself.
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(Window), &screen) != 0)
      return std::string("no full screen: ") + SDL_GetError();
    SDL_GetWindowPosition(Window, &Windowed.x, &Windowed.y);
    SDL_GetWindowSize(Window, &Windowed.w, &Windowed.h);
    SDL_SetWindowBordered(Window, SDL_FALSE);
    SDL_SetWindowPosition(Window, screen.x, screen.y);
    SDL_SetWindowSize(Window, screen.w, screen.h);
    SDL_ShowCursor(SDL_DISABLE);
    OwnFullscreen = true;
    return "";
  }
  SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  return "";
}

void ToggleLook() {
  CurrentLook = CurrentLook == present::Look::kCrt ? present::Look::kFlat : present::Look::kCrt;
  Stale = true;
  PresentFrame(true);
}

bool ShowsTube() { return ShowingTube; }

const Picture* ShownRefresh(uint64_t* index) {
  *index = ShownIndex;
  return Frame.shown.valid ? &Frame.shown.picture : nullptr;
}

WindowPixels ReadBackWindow() {
  if (!Frame.shown.valid) return {};
  if (Target == Output::kSurface) {
    SDL_Surface* surface = SDL_GetWindowSurface(Window);
    if (!surface || surface != DrawnSurface || surface->format->BytesPerPixel != 4) return {};
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return {};
    WindowPixels out = ToRgb(static_cast<const uint8_t*>(surface->pixels), surface->pitch,
                             surface->w, surface->h, surface->format);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return out;
  }
  // A renderer keeps no copy of what it presented: the frame is drawn
  // again, read back before it is shown.
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(Renderer, &width, &height);
  if (!Scaled || width <= 0 || height <= 0) return {};
  RenderScaled(width, height);
  std::vector<uint32_t> frame(static_cast<size_t>(width) * height);
  SDL_PixelFormat* f = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
  WindowPixels out;
  if (f && SDL_RenderReadPixels(Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.data(),
                                width * 4) == 0)
    out = ToRgb(reinterpret_cast<const uint8_t*>(frame.data()), width * 4, width, height, f);
  if (f) SDL_FreeFormat(f);
  SDL_RenderPresent(Renderer);
  return out;
}

void PresentFrame(bool force) {
  uint64_t index = 0;
  const Picture* newest = present::FetchNewestRefresh(&index);
  if (!newest && !force) return;
  if (newest) ShownIndex = index;
  // Forced with nothing new: the refresh on screen again.
  const Picture* picture = newest ? newest : Frame.shown.valid ? &Frame.shown.picture : nullptr;
  if (!picture) return;  // nothing due yet: the window stays black
  if (Target == Output::kSurface)
    DrawToSurface(*picture, force);
  else
    DrawWithRenderer(*picture, force);
}

bool NeedsRedraw(const SDL_Event& event) {
  if (event.type == SDL_RENDER_DEVICE_RESET) {
    DestroyTextures();  // lost with the device; made again at the next frame
    Stale = true;
    return true;
  }
  if (event.type == SDL_RENDER_TARGETS_RESET) {
    Stale = true;
    return true;
  }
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
