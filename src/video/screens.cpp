#include "screens.h"

#include <cstring>

#include "heap.h"

Screen BackgroundScreen = nullptr;
Screen WorkScreen = nullptr;

namespace {

// Screens are moved and cleared in 32-bit units, 16000 per Screen.
constexpr int kScreenWords = kScreenBytes / 4;

}  // namespace

void StoreRun(Screen screen, int32_t offset, const uint8_t* bytes, int32_t count,
              uint64_t costEach) {
  while (count > 0) {
    const int32_t now = static_cast<int32_t>(hw::UnitsBeforeRefresh(count, costEach));
    std::memcpy(screen + offset, bytes, static_cast<size_t>(now));
    hw::Charge(static_cast<uint64_t>(now) * costEach);
    offset += now;
    bytes += now;
    count -= now;
  }
}

void PutPixelRun(int32_t offset, const uint8_t* colours, int32_t count, Screen screen) {
  const uint64_t costEach = hw::Cost.putPixel + (screen == Display ? hw::Cost.displayByte : 0);
  StoreRun(screen, offset, colours, count, costEach);
}

void AllocScreens() {
  BackgroundScreen = static_cast<Screen>(HeapAlloc(kScreenBytes));
  WorkScreen = static_cast<Screen>(HeapAlloc(kScreenBytes));
  ClearBackground();
  CopyScreen(BackgroundScreen, WorkScreen);
}

void FreeScreens() {
  HeapFree(BackgroundScreen);
  HeapFree(WorkScreen);
  BackgroundScreen = nullptr;
  WorkScreen = nullptr;
}

// 16000 stores of 32 bits from offset 0 upward.
void ClearBackground() {
  const uint64_t costEach = hw::Cost.copyDword;
  for (int done = 0; done < kScreenWords;) {
    const int now = static_cast<int>(hw::UnitsBeforeRefresh(kScreenWords - done, costEach));
    std::memset(BackgroundScreen + 4 * done, 0, 4 * static_cast<size_t>(now));
    hw::Charge(static_cast<uint64_t>(now) * costEach);
    done += now;
  }
}

// 16000 moves of 32 bits from offset 0 upward; a refresh during a copy onto
// the Display shows the words moved so far.
void CopyScreen(Screen src, Screen dst) {
  const uint64_t costEach =
      hw::Cost.copyDword + (src == Display || dst == Display ? hw::Cost.displayDword : 0);
  for (int done = 0; done < kScreenWords;) {
    const int now = static_cast<int>(hw::UnitsBeforeRefresh(kScreenWords - done, costEach));
    std::memcpy(dst + 4 * done, src + 4 * done, 4 * static_cast<size_t>(now));
    hw::Charge(static_cast<uint64_t>(now) * costEach);
    done += now;
  }
}

void SetGraphicsMode() { hw::SetVideoMode(hw::kModeGraphics); }

void SetTextMode() { hw::SetVideoMode(hw::kModeText); }

void WaitKey() { hw::ReadKeyWithEcho(); }

void WriteStandardOutput(const char* text, size_t length) { hw::ConsoleWrite(text, length); }

const uint8_t* AdapterTextFont() { return hw::TextFont(); }
