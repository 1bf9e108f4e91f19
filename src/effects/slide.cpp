#include "slide.h"

#include <algorithm>

#include "video/screens.h"

void SlideRow(int16_t row, int16_t shift) {
  // The show keeps row in 0 ... 199 and shift in 0 ... 320; holding them
  // there keeps every read inside its Screen's row and lets the loops run
  // without a per-pixel bounds test.
  if (row < 0 || row >= kScreenHeight) return;
  const int s = std::clamp<int>(shift, 0, kScreenWidth);
  const int base = row * kScreenWidth;
  if (row <= 99) {
    // Strip: new picture left, old picture right; the window starts at s.
    for (int x = 0; x < kScreenWidth - s; ++x)
      PutPixel(static_cast<int16_t>(x), row, PeekScreen(BackgroundScreen, base + x + s), Display);
    for (int x = kScreenWidth - s; x < kScreenWidth; ++x)
      PutPixel(static_cast<int16_t>(x), row,
               PeekScreen(WorkScreen, base + x + s - kScreenWidth), Display);
  } else {
    // Strip: old picture left, new picture right; the window starts at 320 - s.
    for (int x = 0; x < s; ++x)
      PutPixel(static_cast<int16_t>(x), row,
               PeekScreen(WorkScreen, base + x - s + kScreenWidth), Display);
    for (int x = s; x < kScreenWidth; ++x)
      PutPixel(static_cast<int16_t>(x), row, PeekScreen(BackgroundScreen, base + x - s), Display);
  }
}

void SlideTransition() {
  // 321 steps straight into the Display, unpaced: no retrace wait.
  for (int shift = kScreenWidth; shift >= 0; --shift)
    for (int row = 0; row < kScreenHeight; ++row)
      SlideRow(static_cast<int16_t>(row), static_cast<int16_t>(shift));
}
