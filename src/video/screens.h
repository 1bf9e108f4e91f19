// Screens and pixels: the Display, the two off-screen Screens, single-pixel
// reads and writes, whole-screen copies, display modes and the key wait.
//
// A Screen is 320x200 bytes, row-major, pixel (x, y) at y*320 + x. A Screen
// handle is a pointer to its first byte. Every routine here charges the
// machine clock what the operation cost the period machine (hw.h), so a
// refresh can fall between any two pixels of an unpaced stretch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hw/hw.h"
#include "hw/picture.h"

inline constexpr int kScreenWidth = hw::kScreenWidth;
inline constexpr int kScreenHeight = hw::kScreenHeight;
inline constexpr int kScreenBytes = hw::kDisplayBytes;

using Screen = uint8_t*;

// The adapter's memory: fixed for the whole run.
inline const Screen Display = hw::DisplayMemory;
// Valid from AllocScreens to FreeScreens.
extern Screen BackgroundScreen;
extern Screen WorkScreen;

// A byte of a Screen, read or written without touching the machine clock
// (for tests and tools that look at what was drawn).
inline uint8_t PeekScreen(Screen screen, int32_t offset) { return screen[offset]; }
inline void PokeScreen(Screen screen, int32_t offset, uint8_t colour) {
  screen[offset] = colour;
  if (screen == Display) hw::NoteDisplayWrite(offset, 1);
}

// Writes colour at offset y*320 + x (the row offset formed with two shifts).
// x and y are not checked separately: a column outside 0 ... 319 lands on a
// neighbouring row. Offsets outside the 64000 bytes write nothing (and cost
// the call but no Display byte).
inline void PutPixel(int16_t x, int16_t y, uint8_t colour, Screen screen) {
  const int32_t offset = (int32_t{y} << 8) + (int32_t{y} << 6) + x;
  uint64_t cost = hw::Costs().putPixel;
  if (static_cast<uint32_t>(offset) < static_cast<uint32_t>(kScreenBytes)) {
    screen[offset] = colour;
    if (screen == Display) {
      hw::NoteDisplayWrite(offset, 1);
      cost += hw::Costs().displayByte;
    }
  }
  hw::Charge(cost);
}

// Reads the byte at offset y*320 + x; an offset outside the Screen (which no
// caller asks for) reads as colour 0.
inline uint8_t GetPixel(int16_t x, int16_t y, Screen screen) {
  const int32_t offset = int32_t{y} * kScreenWidth + x;
  uint64_t cost = hw::Costs().getPixel;
  uint8_t colour = 0;
  if (static_cast<uint32_t>(offset) < static_cast<uint32_t>(kScreenBytes)) {
    colour = screen[offset];
    if (screen == Display) cost += hw::Costs().displayByte;
  }
  hw::Charge(cost);
  return colour;
}

// The cost of a PutPixel or GetPixel call that a clipping routine leaves
// out, so that it costs what its unclipped loop would.
inline void ChargeSkippedPutPixel() { hw::Charge(hw::Costs().putPixel); }
inline void ChargeSkippedGetPixel() { hw::Charge(hw::Costs().getPixel); }

// The bytes and the cost of `count` PutPixel calls at ascending offsets
// from `offset` (all inside the Screen), taking effect as block copies
// between the events of the clock that fall among them.
void PutPixelRun(int32_t offset, const uint8_t* colours, int32_t count, Screen screen);
// The same for any store of `count` bytes costing `costEach` cycles apiece.
void StoreRun(Screen screen, int32_t offset, const uint8_t* bytes, int32_t count,
              uint64_t costEach);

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

// The program's standard output (the credit line).
void WriteStandardOutput(const char* text, size_t length);
// The adapter's 8x16 text font, glyph ch at bytes ch*16 ... ch*16+15 (what
// the font capture copies while the display is in text mode).
const uint8_t* AdapterTextFont();
