#include "presenter.h"

#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "hw/picture.h"
#include "no_display.h"
#include "present/frame.h"
#include "present/geometry.h"
#include "present/look.h"
#include "present/mailbox.h"
#include "present/scaler.h"
#include "present/screenshot_folder.h"
#include "x_errors.h"

namespace hw::window {
namespace {

constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;

// Where the picture goes: the window's own pixels (written here, sent to
// the display as they are: the one pass of a software renderer), or a
// renderer's streaming texture of the letterbox's size, copied 1:1.
enum class Output { kSurface, kRenderer };

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Scaled = nullptr;  // the letterbox's size, renderer output only
int ScaledWidth = 0, ScaledHeight = 0;
Output Target = Output::kRenderer;
present::ScaleState Scaling;
std::vector<uint32_t> Converted;  // surface output of an unusual format: scaled first here

Picture Sample;  // the newest refresh taken
uint64_t SampleIndex = 0;
uint64_t LastShownIndex = 0;
bool HaveSample = false;
present::PresentMode Presenting = present::PresentMode::kDosRate;
int ScreenHz = 0;
uint32_t Packed[kWidth * kHeight];
ShownRgb Shown;  // the picture on screen, and its 8-bit r, g, b

present::Look CurrentLook = present::Look::kFlat;
bool SaidNoRoom = false;
bool ShowingTube = false;  // the frame last drawn was the tube
std::vector<uint32_t> TubeFrame;  // the tube of an unusual surface format, drawn first here

PictureWriter Writer = nullptr;
std::string ReadBackPath;  // where the next presented frame goes (debug)

// RGB bytes to 32-bit pixels with the channels at the given shifts.
void PackRgb(const uint8_t* rgb, int redShift, int greenShift, int blueShift, uint32_t alpha) {
  for (int i = 0; i < kWidth * kHeight; ++i)
    Packed[i] = alpha | uint32_t{rgb[3 * i]} << redShift | uint32_t{rgb[3 * i + 1]} << greenShift |
                uint32_t{rgb[3 * i + 2]} << blueShift;
}

// A surface of 32-bit pixels whose channels lie on byte boundaries: the
// scaler writes it directly.
bool ByteChannels(const SDL_PixelFormat* f) {
  return f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 &&
         f->Rshift % 8 == 0 && f->Gshift % 8 == 0 && f->Bshift % 8 == 0;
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

void DestroyTextures() {
  if (Scaled) SDL_DestroyTexture(Scaled);
  Scaled = nullptr;
  ScaledWidth = ScaledHeight = 0;
}

// The window's pixels of the frame just drawn, as RGB bytes (debug).
void ReadBack(const uint8_t* pixels, int pitch, int width, int height, const SDL_PixelFormat* f) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t p;
      std::memcpy(&p, pixels + static_cast<size_t>(y) * pitch + 4 * x, 4);
      uint8_t* o = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      SDL_GetRGB(p, f, &o[0], &o[1], &o[2]);
    }
  std::string error;
  if (!Writer || !Writer(ReadBackPath, width, height, rgb.data(), &error))
    std::fprintf(stderr, "intro: no read-back: %s\n", Writer ? error.c_str() : "no writer");
  else
    std::fprintf(stderr, "intro: presented refresh %llu as %s\n",
                 static_cast<unsigned long long>(LastShownIndex), ReadBackPath.c_str());
  ReadBackPath.clear();
}

void FillBars(SDL_Surface* surface, const present::Rect& shown) {
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const SDL_Rect bars[] = {
      {0, 0, surface->w, shown.y},
      {0, shown.y + shown.h, surface->w, surface->h - shown.y - shown.h},
      {0, shown.y, shown.x, shown.h},
      {shown.x + shown.w, shown.y, surface->w - shown.x - shown.w, shown.h}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
}

// Whether the frame of that size is drawn as the tube; says once when the
// crt look has no room in the window.
bool DrawTube(int width, int height) {
  ShowingTube = present::DrawsTube(CurrentLook, width, height);
  if (CurrentLook != present::Look::kCrt || ShowingTube) return ShowingTube;
  if (!SaidNoRoom) {
    const present::TubeLayout least = present::SmallestTube();
    std::fprintf(stderr,
                 "intro: the crt look needs a window of at least %dx%d pixels for its scan lines; "
                 "at %dx%d the picture is shown flat\n",
                 least.width, least.height, width, height);
    SaidNoRoom = true;
  }
  return false;
}

// The tube into the window's own pixels: made there for the channel order
// of the frame (ARGB8888), else made aside and converted.
void DrawTubeToSurface(SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  if (f->BytesPerPixel == 4 && ByteChannels(f) && f->Rshift == 16 && f->Gshift == 8 &&
      f->Bshift == 0) {
    present::MakeFrame(Shown.shown, surface->w, surface->h, reinterpret_cast<uint32_t*>(pixels),
                       surface->pitch, present::Look::kCrt);
  } else {
    TubeFrame.resize(static_cast<size_t>(surface->w) * surface->h);
    present::MakeFrame(Shown.shown, surface->w, surface->h, TubeFrame.data(), surface->w * 4,
                       present::Look::kCrt);
    SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_ARGB8888, TubeFrame.data(),
                      surface->w * 4, f->format, pixels, surface->pitch);
  }
}

void DrawToSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (!surface) return;
  if (DrawTube(surface->w, surface->h)) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    DrawTubeToSurface(surface);
    if (!ReadBackPath.empty() && surface->format->BytesPerPixel == 4)
      ReadBack(static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h,
               surface->format);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(Window);
    return;
  }
  const present::Rect shown = present::LetterboxRect(surface->w, surface->h);
  const SDL_PixelFormat* f = surface->format;
  const bool direct = ByteChannels(f);
  if (direct)
    PackRgb(Shown.rgb, f->Rshift, f->Gshift, f->Bshift, f->Amask);
  else
    PackRgb(Shown.rgb, 16, 8, 0, 0xff000000u);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  FillBars(surface, shown);
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  if (direct) {
    present::ScalePicture(
        Packed, kWidth, kHeight,
        reinterpret_cast<uint32_t*>(pixels + shown.y * surface->pitch + shown.x * 4),
        surface->pitch, shown.w, shown.h, &Scaling);
  } else if (shown.w > 0 && shown.h > 0) {
    Converted.resize(static_cast<size_t>(shown.w) * shown.h);
    present::ScalePicture(Packed, kWidth, kHeight, Converted.data(), shown.w * 4, shown.w, shown.h,
                          &Scaling);
    SDL_ConvertPixels(shown.w, shown.h, SDL_PIXELFORMAT_ARGB8888, Converted.data(), shown.w * 4,
                      f->format, pixels + shown.y * surface->pitch + shown.x * f->BytesPerPixel,
                      surface->pitch);
  }
  if (!ReadBackPath.empty() && f->BytesPerPixel == 4)
    ReadBack(pixels, surface->pitch, surface->w, surface->h, f);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(Window);
}

void DrawWithRenderer() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(Renderer, &width, &height);
  const bool tube = DrawTube(width, height);
  // The tube fills the window's texture; the flat picture its letterbox.
  const present::Rect shown =
      tube ? present::Rect{0, 0, width, height} : present::LetterboxRect(width, height);
  if (shown.w <= 0 || shown.h <= 0) return;
  if (!Scaled || ScaledWidth != shown.w || ScaledHeight != shown.h) {
    DestroyTextures();
    Scaled = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               shown.w, shown.h);
    if (!Scaled) return;
    SDL_SetTextureScaleMode(Scaled, SDL_ScaleModeNearest);
    ScaledWidth = shown.w;
    ScaledHeight = shown.h;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(Scaled, nullptr, &pixels, &pitch) != 0) return;
  if (tube) {
    present::MakeFrame(Shown.shown, width, height, static_cast<uint32_t*>(pixels), pitch,
                       present::Look::kCrt);
  } else {
    PackRgb(Shown.rgb, 16, 8, 0, 0xff000000u);
    present::ScalePicture(Packed, kWidth, kHeight, static_cast<uint32_t*>(pixels), pitch,
                          shown.w, shown.h, &Scaling);
  }
  SDL_UnlockTexture(Scaled);
  const SDL_Rect target{shown.x, shown.y, shown.w, shown.h};
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  SDL_RenderCopy(Renderer, Scaled, nullptr, &target);
  if (!ReadBackPath.empty()) {
    std::vector<uint32_t> frame(static_cast<size_t>(width) * height);
    SDL_PixelFormat* f = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    if (f && SDL_RenderReadPixels(Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.data(),
                                  width * 4) == 0)
      ReadBack(reinterpret_cast<const uint8_t*>(frame.data()), width * 4, width, height, f);
    if (f) SDL_FreeFormat(f);
  }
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
  if (saved >= 0) dup2(null, STDERR_FILENO);
  close(null);
  return saved;
}

void RestoreStandardError(int saved) {
  if (saved < 0) return;
  dup2(saved, STDERR_FILENO);
  close(saved);
}

}  // namespace

void SetPictureWriter(PictureWriter writer) { Writer = writer; }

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

void ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

std::string SaveScreenshot(const std::string& folder, bool readBack, std::string* error) {
  if (!Shown.valid) {
    *error = "nothing shown yet";
    return "";
  }
  if (!Writer) {
    *error = "no picture writer";
    return "";
  }
  // A free name: an existing file, link or anything else of that name is
  // left alone and the next suffix tried.
  std::string name;
  struct stat info;
  for (int n = 1;; ++n) {
    name = folder + "/" + present::ScreenshotName(LastShownIndex, n);
    if (lstat((name + ".png").c_str(), &info) != 0 &&
        (!readBack || lstat((name + "-window.png").c_str(), &info) != 0))
      break;
    if (n == present::kScreenshotAttempts) {
      *error = "no free file name in " + folder;
      return "";
    }
  }
  if (ShowingTube) {
    // The tube at three rows a scan line, with its border and nothing more.
    const present::TubeLayout shot = present::ScreenshotTube();
    std::vector<uint8_t> tube(static_cast<size_t>(shot.width) * shot.height * 3);
    present::TubeState drawing;
    present::TubeFrameRgb(Shown.shown, shot.width, shot.height, tube.data(), &drawing);
    if (!Writer(name + ".png", shot.width, shot.height, tube.data(), error)) return "";
  } else {
    // A screenshot shows the picture at 4:3, each pixel 5 wide and 6 tall.
    std::vector<uint8_t> big(static_cast<size_t>(present::kAspectWidth) * present::kAspectHeight *
                             3);
    present::RepeatPixels(Shown.rgb, kWidth, kHeight, 3, present::kAspectScaleX,
                          present::kAspectScaleY, big.data(),
                          static_cast<size_t>(present::kAspectWidth) * 3);
    if (!Writer(name + ".png", present::kAspectWidth, present::kAspectHeight, big.data(), error))
      return "";
  }
  if (readBack) {
    ReadBackPath = name + "-window.png";
    // The frame on screen again, its pixels read back before it is shown.
    if (Target == Output::kSurface)
      DrawToSurface();
    else
      DrawWithRenderer();
  }
  return name + ".png";
}

void ToggleLook() {
  CurrentLook = CurrentLook == present::Look::kCrt ? present::Look::kFlat : present::Look::kCrt;
  PresentFrame(true);
}

void PresentFrame(bool force) {
  uint64_t index = 0;
  if (present::FetchNewestRefresh(&Sample, &index)) {
    SampleIndex = index;
    HaveSample = true;
  } else if (!force) {
    return;
  }
  if (!HaveSample) return;  // nothing due yet: the window stays black
  // A refresh like the one on screen is not drawn again (most of the show
  // holds still between its retraces), unless the window needs it.
  const bool changed = ShowInRgb(Sample, &Shown);
  LastShownIndex = SampleIndex;
  if (!changed && !force) return;
  if (Target == Output::kSurface)
    DrawToSurface();
  else
    DrawWithRenderer();
}

bool NeedsRedraw(const SDL_Event& event) {
  if (event.type == SDL_RENDER_DEVICE_RESET) {
    DestroyTextures();  // lost with the device; made again at the next frame
    return true;
  }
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
