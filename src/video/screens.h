// Screens and pixels: the Display, the two off-screen Screens, single-pixel
// reads and writes, whole-screen copies, display modes and the key wait.
//
// A Screen is 320x200 bytes, row-major, pixel (x, y) at y*320 + x. A Screen
// handle is a pointer to its first byte. Every byte access goes through
// PeekScreen/PokeScreen: relaxed atomics, because the Display is shown by the
// presenter while the show writes it. They compile to plain byte moves.
#pragma once

#include <atomic>
#include <cstdint>

#include "hw/hw.h"

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight;

using Screen = uint8_t*;

// The adapter's memory: fixed for the whole run.
inline const Screen Display = hw::DisplayMemory;
// Valid from AllocScreens to FreeScreens.
extern Screen BackgroundScreen;
extern Screen WorkScreen;

inline uint8_t PeekScreen(Screen screen, int32_t offset) {
  return std::atomic_ref<uint8_t>(screen[offset]).load(std::memory_order_relaxed);
}

inline void PokeScreen(Screen screen, int32_t offset, uint8_t colour) {
  std::atomic_ref<uint8_t>(screen[offset]).store(colour, std::memory_order_relaxed);
}

// Writes colour at offset y*320 + x (the row offset formed with two shifts).
// x and y are not checked separately: a column outside 0 ... 319 lands on a
// neighbouring row. Offsets outside the 64000 bytes write nothing.
inline void PutPixel(int16_t x, int16_t y, uint8_t colour, Screen screen) {
  const int32_t offset = (int32_t{y} << 8) + (int32_t{y} << 6) + x;
  if (static_cast<uint32_t>(offset) < static_cast<uint32_t>(kScreenBytes))
    PokeScreen(screen, offset, colour);
}

// Reads the byte at offset y*320 + x; an offset outside the Screen (which no
// caller asks for) reads as colour 0.
inline uint8_t GetPixel(int16_t x, int16_t y, Screen screen) {
  const int32_t offset = int32_t{y} * kScreenWidth + x;
  if (static_cast<uint32_t>(offset) >= static_cast<uint32_t>(kScreenBytes)) return 0;
  return PeekScreen(screen, offset);
}

// Allocates BackgroundScreen and WorkScreen from the heap, both all 0.
void AllocScreens();
// Releases both blocks; the handles are invalid afterwards.
void FreeScreens();
// Zeroes the BackgroundScreen, 32 bits at a time; WorkScreen untouched.
void ClearBackground();
// Copies all 64000 bytes of src over dst (two different Screens).
void CopyScreen(Screen src, Screen dst);

// Mode 13h: Display cleared to 0, default palette loaded.
void SetGraphicsMode();
// Mode 03h: back to the text display.
void SetTextMode();
// Waits for one key, reads it and echoes it; the character is discarded.
void WaitKey();
