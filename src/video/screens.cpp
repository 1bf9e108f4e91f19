#include "screens.h"

#include "heap.h"

Screen BackgroundScreen = nullptr;
Screen WorkScreen = nullptr;

namespace {

// Screens are moved and cleared in 32-bit units, 16000 per Screen.
constexpr int kScreenWords = kScreenBytes / 4;

std::atomic_ref<uint32_t> ScreenWord(Screen screen, int index) {
  return std::atomic_ref<uint32_t>(reinterpret_cast<uint32_t*>(screen)[index]);
}

}  // namespace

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

void ClearBackground() {
  for (int i = 0; i < kScreenWords; ++i)
    ScreenWord(BackgroundScreen, i).store(0, std::memory_order_relaxed);
}

void CopyScreen(Screen src, Screen dst) {
  for (int i = 0; i < kScreenWords; ++i)
    ScreenWord(dst, i).store(ScreenWord(src, i).load(std::memory_order_relaxed),
                             std::memory_order_relaxed);
}

void SetGraphicsMode() { hw::SetVideoMode(hw::kModeGraphics); }

void SetTextMode() { hw::SetVideoMode(hw::kModeText); }

void WaitKey() { hw::ReadKeyWithEcho(); }
