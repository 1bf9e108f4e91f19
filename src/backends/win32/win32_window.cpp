// The window backend on Windows: a Win32 window drawn with GDI, the show on
// a thread of its own.
//
// As with the SDL backend, the show thread never touches the window. It
// owns the Display and the DAC, and posts each refresh to the mailbox once
// it is due on the real 70 Hz grid (sleeping on the show's clock until
// then), then wakes the main thread, which draws it at once: each refresh
// at its own instant. The main thread runs the message loop: the window,
// the keyboard (present/win32_keys.h), the show's mode switches and its end.
//
// The picture is the 320x200 frame stretched with nearest neighbour into
// the largest 4:3 rectangle the window holds (crisp pixels, black bars
// around). Closing the window and Esc end the process at once with exit
// code 0, Ctrl+C or Ctrl+Break in the console with 130 and the console's
// closing with 143 (as SIGINT and SIGTERM end the Linux programs).
#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/program.h"
#include "hw/backend.h"
#include "hw/hw.h"
#include "hw/picture.h"
#include "hw/refresh_pacing.h"
#include "present/frame.h"
#include "present/geometry.h"
#include "present/look.h"
#include "present/mailbox.h"
#include "present/scaler.h"
#include "present/screenshot_folder.h"
#include "present/text_screen.h"
#include "present/type_ahead.h"
#include "present/win32_keys.h"
#include "present/window_frame.h"
#include "present/window.h"
#include "present/window_lines.h"
#include "win32_clock.h"

namespace hw {
namespace {

constexpr wchar_t kClassName[] = L"KrandoliteIntroWindow";
using window::kKeyWaitTitle;
using window::kPausedTitle;
using window::kTitle;
constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;

// Set by the console's control handler (130 or 143) and by Esc or the
// window's closing (0); the main loop ends the run with it.
constexpr int kNoQuit = -1;
std::atomic<int> QuitCode{kNoQuit};
HANDLE Wake = nullptr;  // the main thread's wake-up: a refresh posted, a mode asked for, the end

std::atomic<uint8_t> RequestedMode{kModeText};
std::mutex ModeLock;
std::condition_variable ModeApplied;
uint8_t WindowMode = kModeText;  // guarded by ModeLock

std::atomic<bool> KeyWaitReached{false};
std::atomic<bool> ShowFinished{false};
int ShowResult = 0;

bool DebugLines = false;
bool DebugRefreshes = false;

// Main thread only.
HWND Window = nullptr;
bool Fullscreen = false;
bool Paused = false;
WINDOWPLACEMENT Placement{};  // the window's place before full screen
// The refresh on screen, with its pixels as GDI's 32-bit DIB takes them.
present::ShownPicture Shown;
uint64_t ShownIndex = 0;
present::Look CurrentLook = present::Look::kFlat;
bool ShowingTube = false;  // the window last drew the tube
bool SaidNoRoom = false;
std::vector<uint32_t> TubePixels;  // the window's frame in the crt look, GDI's bytes
ULONGLONG TitleUntil = 0;           // a message in the title until then (GetTickCount64)

// A run with nowhere to write the credit line (double-clicked: no console)
// ends in the window, as the page does: the text screen with the key's
// echo and the credit line stays until a key or kEndShownMs, or the
// window's closing.
constexpr ULONGLONG kEndShownMs = 5000;
bool EndInWindow = false;      // set before the show starts
std::mutex TextLock;  // the text screen: written by the show's thread, drawn by the main one
std::atomic<bool> TextWritten{false};  // the show wrote to the text screen since it was drawn
bool TextShown = false;        // the window shows the text screen
uint32_t TextPixels[present::kTextWidth * present::kTextHeight];  // 0x00RRGGBB
window::PictureEncoder Encoder = nullptr;  // F12's PNG encoder, the program's

void Wakeup() { SetEvent(Wake); }

[[noreturn]] void EndAtOnce(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  ExitProcess(static_cast<UINT>(code));
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  int expected = kNoQuit;
  QuitCode.compare_exchange_strong(expected, event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT
                                                 ? 128 + 2
                                                 : 128 + 15);
  if (Wake) Wakeup();
  // The closing console gives the process only moments: end it from here.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) EndAtOnce(QuitCode.load());
  return TRUE;
}

void SetTitle(const char* title) { SetWindowTextA(Window, title); }

void ShowCurrentTitle() {
  SetTitle(Paused ? kPausedTitle : KeyWaitReached.load() ? kKeyWaitTitle : kTitle);
}

// The header of 32-bit pixels of width x height, top row first, as the
// frames and the text screen are laid out.
BITMAPINFO PixelsOfSize(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// The frame of the crt look at the window's size (the frame's 0xAARRGGBB
// words are GDI's b, g, r bytes), put 1:1; false where the look is flat or
// the window has no room for the scan lines (said once).
bool DrawTube(HDC dc, int width, int height) {
  ShowingTube = present::DrawsTube(CurrentLook, width, height);
  const std::string notice =
      present::NoRoomNotice(program::Name(), CurrentLook, width, height, &SaidNoRoom);
  if (!notice.empty()) present::WriteLine(stderr, notice);
  if (!ShowingTube || !Shown.valid) return false;
  TubePixels.resize(static_cast<size_t>(width) * height);
  present::MakeFrame(Shown.picture, width, height, TubePixels.data(), width * 4,
                     present::Look::kCrt);
  const BITMAPINFO info = PixelsOfSize(width, height);
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), TubePixels.data(), &info, DIB_RGB_COLORS);
  return true;
}

void Draw(HDC dc) {
  RECT client;
  GetClientRect(Window, &client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (!TextShown && DrawTube(dc, width, height)) return;  // the text screen is flat
  const present::Rect shown = present::LetterboxRect(width, height);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // The bars around the picture (the whole window while nothing is shown).
  if (!Shown.valid && !TextShown) {
    FillRect(dc, &client, black);
    return;
  }
  for (const present::Rect& bar : present::BarsAround(width, height).bar) {
    const RECT rect{bar.x, bar.y, bar.x + bar.w, bar.y + bar.h};
    if (bar.w > 0 && bar.h > 0) FillRect(dc, &rect, black);
  }
  const int sourceW = TextShown ? present::kTextWidth : kWidth;
  const int sourceH = TextShown ? present::kTextHeight : kHeight;
  const BITMAPINFO info = PixelsOfSize(sourceW, sourceH);
  SetStretchBltMode(dc, COLORONCOLOR);  // nearest neighbour: crisp pixels
  StretchDIBits(dc, shown.x, shown.y, shown.w, shown.h, 0, 0, sourceW, sourceH,
                TextShown ? TextPixels : Shown.pixels, &info, DIB_RGB_COLORS, SRCCOPY);
}

// Draws the text screen as it stands into the window (main thread).
void PresentTextScreen() {
  static uint8_t indices[present::kTextWidth * present::kTextHeight];
  {
    std::lock_guard<std::mutex> lock(TextLock);
    present::RenderTextScreen(TextFont(), indices);
  }
  const uint8_t* palette = present::TextScreenPalette();
  for (int i = 0; i < present::kTextWidth * present::kTextHeight; ++i) {
    const uint8_t* c = &palette[3 * indices[i]];
    const auto expand = [](uint8_t v) { return uint32_t{static_cast<uint8_t>(v << 2 | v >> 4)}; };
    TextPixels[i] = expand(c[0]) << 16 | expand(c[1]) << 8 | expand(c[2]);
  }
  TextShown = true;
  if (HDC dc = GetDC(Window)) {
    Draw(dc);
    ReleaseDC(Window, dc);
  }
}

// Takes the newest refresh posted and draws it when it changes a pixel of
// the one on screen.
void PresentNewest() {
  uint64_t index = 0;
  const Picture* newest = present::FetchNewestRefresh(&index);
  if (!newest) return;
  ShownIndex = index;
  present::RowBand border;
  const present::RowBand rows = present::UpdateShownPicture(*newest, &Shown, &border);
  // The tube shows the overscan colour too.
  if (present::IsEmpty(ShowingTube ? present::Join(rows, border) : rows)) return;
  if (HDC dc = GetDC(Window)) {
    Draw(dc);
    ReleaseDC(Window, dc);
  }
}

void ToggleFullscreen() {
  const LONG_PTR style = GetWindowLongPtrW(Window, GWL_STYLE);
  if (!Fullscreen) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    Placement.length = sizeof Placement;
    if (!GetWindowPlacement(Window, &Placement) ||
        !GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTOPRIMARY), &monitor))
      return;
    SetWindowLongPtrW(Window, GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(Window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    Fullscreen = true;
  } else {
    SetWindowLongPtrW(Window, GWL_STYLE, (style & ~WS_POPUP) | WS_OVERLAPPEDWINDOW);
    SetWindowPlacement(Window, &Placement);
    SetWindowPos(Window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    Fullscreen = false;
  }
  InvalidateRect(Window, nullptr, FALSE);
}

// Where F12 puts its pictures: INTRO_SCREENSHOTS, else the user's Pictures
// folder, else the working directory.
std::filesystem::path ScreenshotFolder() {
  if (const wchar_t* chosen = _wgetenv(L"INTRO_SCREENSHOTS"); chosen && *chosen) return chosen;
  PWSTR pictures = nullptr;
  std::filesystem::path folder = ".";
  if (SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &pictures) == S_OK) folder = pictures;
  CoTaskMemFree(pictures);
  return folder;
}

// Writes bytes to a new file at path (CREATE_NEW: never onto anything
// there); *taken when the name was not free.
bool WriteNew(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, bool* taken,
              std::string* why) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  *taken = false;
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    *why = "cannot write " + program::Quoted(path.string());
    return false;
  }
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                            nullptr) && written == bytes.size();
  if (!CloseHandle(file) || !ok) {
    DeleteFileW(path.c_str());
    *why = "cannot write " + program::Quoted(path.string());
    return false;
  }
  return true;
}

void TakeScreenshot() {
  std::string why;
  std::filesystem::path file;
  std::vector<uint8_t> png;
  if (!Shown.valid) {
    why = "nothing shown yet";
  } else if (!Encoder) {
    why = "no picture writer";
  } else if (ShowingTube) {
    // The tube at three rows a scan line, with its border and nothing more.
    const present::TubeLayout shot = present::ScreenshotTube();
    std::vector<uint8_t> tube(static_cast<size_t>(shot.width) * shot.height * 3);
    present::TubeState drawing;
    present::TubeFrameRgb(Shown.picture, shot.width, shot.height, tube.data(), &drawing);
    if (!Encoder(shot.width, shot.height, tube.data(), &png)) why = "the picture could not be encoded";
  } else {
    // The frame a 4:3 window of 1600x1200 shows: each pixel 5 x 6.
    constexpr int kShotWidth = present::kAspectWidth, kShotHeight = present::kAspectHeight;
    std::vector<uint32_t> frame(static_cast<size_t>(kShotWidth) * kShotHeight);
    present::MakeFrame(Shown.picture, kShotWidth, kShotHeight, frame.data(), kShotWidth * 4);
    std::vector<uint8_t> rgb(frame.size() * 3);
    present::FrameToRgb(frame.data(), kShotWidth, kShotHeight, rgb.data());
    if (!Encoder(kShotWidth, kShotHeight, rgb.data(), &png)) why = "the picture could not be encoded";
  }
  const std::filesystem::path folder = ScreenshotFolder();
  for (int n = 1; why.empty() && file.empty(); ++n) {
    if (n > present::kScreenshotAttempts) {
      why = "no free file name in " + program::Quoted(folder.string());
      break;
    }
    const std::string name = present::ScreenshotName(ShownIndex, n) + ".png";
    bool taken = false;
    if (WriteNew(folder / name, png, &taken, &why)) file = folder / name;
    else if (taken) why.clear();
  }
  std::string title = kTitle;
  if (why.empty()) {
    const std::string quoted = program::Quoted(file.string());
    std::fprintf(stderr, "%s: screenshot saved to %s\n", program::Name().data(), quoted.c_str());
    title += " - screenshot saved to " + quoted;
  } else {
    std::fprintf(stderr, "%s: no screenshot: %s\n", program::Name().data(), why.c_str());
    title += " - no screenshot: " + why;
  }
  SetTitle(title.c_str());
  TitleUntil = GetTickCount64() + 2000;
}

// A key press, with the character TranslateMessage queued behind it (taken
// off the queue here, so that it reaches nothing else).
void OnKeyDown(const MSG& msg) {
  TranslateMessage(&msg);
  int typed = -1;
  MSG next;
  while (PeekMessageW(&next, msg.hwnd, WM_CHAR, WM_DEADCHAR, PM_REMOVE) ||
         PeekMessageW(&next, msg.hwnd, WM_SYSCHAR, WM_SYSDEADCHAR, PM_REMOVE)) {
    if (typed < 0 && (next.message == WM_CHAR || next.message == WM_SYSCHAR))
      typed = static_cast<int>(next.wParam);
    if (next.message == WM_DEADCHAR || next.message == WM_SYSDEADCHAR) typed = -2;
  }
  if (typed == -2) return;  // a dead key: its character comes with the next key
  const present::Win32KeyPress press{static_cast<unsigned>(msg.wParam),
                                     (msg.lParam & (1 << 29)) != 0,
                                     (GetKeyState(VK_CONTROL) & 0x8000) != 0,
                                     (msg.lParam & (1 << 30)) != 0, typed};
  const present::KeyMeaning meaning = present::TranslateWin32Key(press);
  switch (meaning.kind) {
    case present::KeyMeaning::kNothing: break;
    case present::KeyMeaning::kFullscreen: ToggleFullscreen(); break;
    case present::KeyMeaning::kScreenshot: TakeScreenshot(); break;
    case present::KeyMeaning::kLook:
      CurrentLook = CurrentLook == present::Look::kCrt ? present::Look::kFlat : present::Look::kCrt;
      InvalidateRect(Window, nullptr, FALSE);
      break;
    case present::KeyMeaning::kQuit: EndAtOnce(0);
    case present::KeyMeaning::kPause:
      Paused = win32::TogglePause();
      ShowCurrentTitle();
      break;
    case present::KeyMeaning::kKey:
    case present::KeyMeaning::kTextKey:  // not made here: a press brings its character
      present::PushKey(meaning.code);
      break;
  }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
    case WM_DESTROY:
      EndAtOnce(0);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Draw(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // Draw covers the whole window
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETMINMAXINFO: {
      RECT r{0, 0, present::kWindowUnitWidth, present::kWindowUnitHeight};
      AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
      return 0;
    }
    case WM_SETCURSOR:
      if (Fullscreen && LOWORD(lparam) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

bool OpenWindow(const window::WindowOptions& options, const char** reason) {
  SetProcessDPIAware();  // the window's pixels are the screen's, not stretched by the system
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW kind{};
  kind.cbSize = sizeof kind;
  kind.style = CS_HREDRAW | CS_VREDRAW;
  kind.lpfnWndProc = WindowProc;
  kind.hInstance = instance;
  kind.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  kind.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  kind.lpszClassName = kClassName;
  if (!RegisterClassExW(&kind)) {
    *reason = "the window class could not be registered";
    return false;
  }
  RECT work{0, 0, 640, 480};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int scale = present::DefaultWindowScale(work.right - work.left, work.bottom - work.top);
  const int width = options.width > 0 ? options.width : present::kWindowUnitWidth * scale;
  const int height = options.height > 0 ? options.height : present::kWindowUnitHeight * scale;
  RECT frame{0, 0, width, height};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  const int outerW = frame.right - frame.left, outerH = frame.bottom - frame.top;
  const int x = work.left + std::max(0L, (work.right - work.left - outerW) / 2);
  const int y = work.top + std::max(0L, (work.bottom - work.top - outerH) / 2);
  Window = CreateWindowExW(0, kClassName, L"Krandolite intro", WS_OVERLAPPEDWINDOW, x, y, outerW,
                           outerH, nullptr, nullptr, instance, nullptr);
  if (!Window) {
    *reason = "the window could not be created";
    return false;
  }
  CurrentLook = options.look;
  if (options.fullscreen) ToggleFullscreen();
  return true;
}

void ApplyRequestedMode() {
  const uint8_t requested = RequestedMode.load();
  {
    std::lock_guard<std::mutex> lock(ModeLock);
    if (requested == WindowMode) return;
  }
  if (requested == kModeGraphics) {
    TextShown = false;
    ShowWindow(Window, SW_SHOW);
    SetForegroundWindow(Window);
    UpdateWindow(Window);
  } else if (EndInWindow && IsWindowVisible(Window)) {
    PresentTextScreen();  // the end of the show, where it can be seen
  } else if (!IsWindowVisible(Window)) {
    // Text mode before the show's graphics: the window stays hidden. The
    // show goes back to text mode only at its end, and the window goes
    // with the process a moment later: hiding it first would only cost
    // time (a window manager's withdrawal of it is waited for).
  }
  {
    std::lock_guard<std::mutex> lock(ModeLock);
    WindowMode = requested;
  }
  ModeApplied.notify_all();
}

// After the show, with the text screen in the window: waits for a key,
// kEndShownMs, or the window's closing (which ends the run as ever).
void HoldTheEnd() {
  if (TextWritten.exchange(false)) PresentTextScreen();
  ShowCurrentTitle();
  const ULONGLONG until = GetTickCount64() + kEndShownMs;
  for (ULONGLONG now; (now = GetTickCount64()) < until;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) return;
      DispatchMessageW(&msg);
    }
    if (const int code = QuitCode.load(); code != kNoQuit) EndAtOnce(code);
  }
}

int RunMainLoop(std::thread& showThread) {
  bool titled = false;
  for (;;) {
    if (const int code = QuitCode.load(); code != kNoQuit) EndAtOnce(code);
    if (ShowFinished.load(std::memory_order_acquire)) break;
    // Wait for a wake-up or a message; the title's message times out.
    const DWORD wait = TitleUntil ? 100 : INFINITE;
    MsgWaitForMultipleObjects(1, &Wake, FALSE, wait, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        // Alt+F4 still closes the window; other system keys open no menu.
        if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) DispatchMessageW(&msg);
        else OnKeyDown(msg);
        continue;
      }
      if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) continue;  // taken with its key
      DispatchMessageW(&msg);
    }
    ApplyRequestedMode();
    if (TitleUntil && GetTickCount64() >= TitleUntil) {
      TitleUntil = 0;
      ShowCurrentTitle();
    }
    if (!titled && KeyWaitReached.load()) {
      if (!TitleUntil) ShowCurrentTitle();
      titled = true;
    }
    if (TextShown && TextWritten.exchange(false)) PresentTextScreen();
    if (!TextShown) PresentNewest();
  }
  showThread.join();
  if (TextShown) HoldTheEnd();
  return ShowResult;
}

// The backend, on the show thread.

void ModeChanged(uint8_t mode) {
  const uint8_t shown = mode == kModeGraphics ? kModeGraphics : kModeText;
  RequestedMode.store(shown);
  Wakeup();
  {
    std::unique_lock<std::mutex> lock(ModeLock);
    ModeApplied.wait(lock, [shown] { return WindowMode == shown; });
  }
  if (shown == kModeGraphics) StartRefreshPacing(win32::ShowClock());
}

void Refresh(uint64_t index, const uint8_t*, const Picture& picture) {
  PaceRefresh(index);
  present::PostRefresh(index, picture);
  Wakeup();
  if (DebugRefreshes)
    present::WriteLine(stderr, present::RefreshLine(program::Name(), index, PictureCrc(picture)));
}

uint8_t ReadKey() {
  if (!KeyWaitReached.exchange(true) && DebugLines)
    present::WriteLine(stderr, present::KeyWaitLine(program::Name(), RefreshesTaken()));
  Wakeup();
  return present::TakeKey();
}

void ConsoleOut(const char* text, size_t length) {
  program::WriteConsoleBytes(stdout, text, length);
  if (EndInWindow) {
    {
      std::lock_guard<std::mutex> lock(TextLock);
      present::TextScreenWrite(text, length);
    }
    TextWritten = true;
    Wakeup();
  }
}

}  // namespace

namespace window {

void CatchQuitSignals() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

void SetPictureEncoder(PictureEncoder encoder) { Encoder = encoder; }

int RunWithWindow(const char* program, int (*show)(), const WindowOptions& options) {
  const present::DebugWanted debug = present::WantedDebug(std::getenv("INTRO_DEBUG"));
  DebugRefreshes = debug.refreshes;
  DebugLines = debug.lines;
  CatchQuitSignals();
  Wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const char* reason = "";
  if (!Wake || !OpenWindow(options, &reason)) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", program, reason);
    return 1;
  }
  if (DebugLines) {
    HDC screen = GetDC(nullptr);
    const int hz = screen ? GetDeviceCaps(screen, VREFRESH) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    present::WriteLine(stderr, present::PresentingLine(program::Name(),
                                                       present::PresentMode::kDosRate,
                                                       hz > 1 ? hz : 0));
  }
  InstallBackend({ModeChanged, Refresh, ReadKey, ConsoleOut});
  EndInWindow = !program::StartedWithStandardOutput();
  // The window shows the picture alone: no record is made.
  SetRefreshContents(false, true);
  std::thread showThread([show] {
    ShowResult = show();
    ShowFinished.store(true, std::memory_order_release);
    Wakeup();
  });
  return RunMainLoop(showThread);
}

}  // namespace window
}  // namespace hw
